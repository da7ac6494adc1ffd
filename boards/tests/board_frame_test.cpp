// Board frames: header, sequence digits, payloads, hex conversions.
#include <gtest/gtest.h>

#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>

#include "base/paths.h"
#include "boards/board_frame.h"
#include "testing/testkit.h"

namespace {

class BoardFrame : public ::testing::Test {
protected:
    void SetUp() override { app::setProgramFolder(QString::fromStdString(pf.str())); }
    std::string build(const boards::TMySendData& r, std::size_t size = boards::kBoardFrameBuffer) {
        std::string buf(std::max<std::size_t>(size, 1) + 1, '\0');
        const std::size_t n = boards::BuildBoardMessage(buf.data(), size, r);
        return buf.substr(0, n);
    }
    static QJsonObject data(const std::string& frame) {
        return QJsonDocument::fromJson(QByteArray::fromStdString(frame.substr(20))).object().value("data").toObject();
    }
    testkit::TempProgramFolder pf;
};

TEST_F(BoardFrame, HeartbeatReplyIsTwentyBytesWithoutBody) {
    boards::TMySendData r;
    r.messageId = boards::kHeartbeatReply;
    r.payload = "ignored";
    const std::string f = build(r);
    ASSERT_EQ(f.size(), 20u);
    EXPECT_EQ(f.substr(0, 8), std::string("VXKT\x02\x01\x00\x00", 8));
    EXPECT_EQ(f.substr(16, 4), std::string(4, '\0'));
}

TEST_F(BoardFrame, SequencesHoldDecimalNibblesOnly) {
    std::mt19937 rng(1);
    for (int i = 0; i < 2000; ++i) {
        const QString h = boards::BuildFrameHeader("04", 0, rng);
        ASSERT_EQ(h.size(), 32);
        EXPECT_TRUE(h.startsWith("56584B54020400000000000"));
        for (QChar c : h.mid(24)) ASSERT_TRUE(c.isDigit()) << h.toStdString();
    }
}

TEST_F(BoardFrame, MessagesCarryTheirPayloadsInTheEnvelope) {
    boards::TMySendData r;
    r.messageId = boards::kCompareRecord;
    r.personName = "张\"三";
    r.personJob = "木工";
    r.passTime = "10:00:00";
    r.direction = "1";
    r.snapPath = "image\\a.jpg";
    testkit::writeFile(pf.path() / "image" / "a.jpg", "JPEGDATA");
    const std::string f = build(r);
    ASSERT_GT(f.size(), 20u);
    EXPECT_EQ(f.substr(20, 41), R"({"message": "push_compare_record","data":)");
    const QJsonObject d = data(f);
    EXPECT_EQ(d.value("personName").toString(), "张\"三");  // still valid JSON
    EXPECT_EQ(d.value("snapPic").toString(), QByteArray("JPEGDATA").toBase64());
    EXPECT_EQ(d.keys().size(), 5);
    const QString text = QString::fromUtf8(QByteArray::fromStdString(f.substr(20)));
    EXPECT_LT(text.indexOf("personName"), text.indexOf("personJob"));
    EXPECT_LT(text.indexOf("inoutFlag"), text.indexOf("snapPic"));

    r.messageId = boards::kTitle;
    r.companyName = "公司";
    r.projectName = "项目";
    const QJsonObject t = data(build(r));
    EXPECT_EQ(t.value("companyname").toString(), "公司");
    EXPECT_FALSE(t.value("timestamp").toString().isEmpty());
}

TEST_F(BoardFrame, NoticesByKind) {
    boards::TMySendData r;
    r.messageId = boards::kNotice;
    r.noticeFlag = "1";
    r.modelSelect = "1";
    r.notice = "notice/missing.png";
    QJsonObject d = data(build(r));
    EXPECT_EQ(d.value("notice_data").toString(), "");  // missing picture: empty
    EXPECT_EQ(d.value("modename").toString(), "出勤");
    r.noticeFlag = "2";
    r.modelSelect = "0";
    r.notice = "第一行\r\n第二行";
    const std::string f = build(r);
    EXPECT_NE(f.find("第一行\r\n第二行"), std::string::npos);  // line breaks as they stand
    EXPECT_NE(f.find("在场"), std::string::npos);
}

TEST_F(BoardFrame, UnknownIdsBuildNothingAndPicturesTooLargeGoWithoutThem) {
    boards::TMySendData r;
    r.messageId = 4242;
    EXPECT_EQ(build(r), "");
    // The largest picture the page stores still fits; a larger one goes without it.
    r.messageId = boards::kNotice;
    r.noticeFlag = "1";
    r.notice = "AdPic\\big.jpg";
    testkit::writeFile(pf.path() / "AdPic" / "big.jpg", std::string(boards::kMaxNoticePicture, 'x'));
    EXPECT_EQ(data(build(r)).value("notice_data").toString().size(), 266668);
    testkit::writeFile(pf.path() / "AdPic" / "big.jpg", std::string(boards::kMaxNoticePicture * 2, 'x'));
    std::string f = build(r);
    ASSERT_GT(f.size(), 20u);
    EXPECT_EQ(data(f).value("notice_data").toString(), "");
    r = {};
    r.messageId = boards::kCompareRecord;
    r.personName = "张三";
    r.snapPath = "image/huge.jpg";
    testkit::writeFile(pf.path() / "image" / "huge.jpg", std::string(300000, 'y'));
    f = build(r);
    EXPECT_EQ(data(f).value("personName").toString(), "张三");
    EXPECT_EQ(data(f).value("snapPic").toString(), "");
    // Prepared payloads have no picture to leave out: refused, and a small
    // buffer is never written past.
    r = {};
    r.messageId = boards::kGroupState;
    r.payload = R"([{"group":"a","total":"2","current":"1"}])";
    EXPECT_EQ(build(r, 30), "");
    EXPECT_GT(build(r).size(), 20u);
    r.payload = "[\"" + QString(int(boards::kBoardFrameBuffer), 'z') + "\"]";
    EXPECT_EQ(build(r), "");
}

TEST(HexText, ConversionsAndResultField) {
    EXPECT_EQ(boards::HexTextToBytes("56 58-4b54"), "VXKT");
    EXPECT_EQ(boards::HexTextToBytes("4"), std::string("\x04", 1));
    EXPECT_EQ(boards::HexTextToBytes("41G2"), std::string("A\x02", 2));
    EXPECT_EQ(boards::HexTextToBytesSkipZero("4100420043"), "ABC");
    struct Row { const char* body; int result; };
    for (const Row r : {Row{R"({"result":3})", 3}, Row{R"({"result":"7"})", 7}, Row{R"({"x":1})", -1},
                        Row{"not json", -1}, Row{"[1]", -1}}) {
        SCOPED_TRACE(r.body);
        EXPECT_EQ(boards::ReadResultField(r.body), r.result);
    }
}

}  // namespace
