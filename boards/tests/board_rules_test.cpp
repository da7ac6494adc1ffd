// The board protocol's rules as plain functions: receiving (split frames,
// garbage, several frames in one read, zero bytes, overlong lengths, bad
// bodies, datagrams), the escaping of payload values read back by cJSON,
// linked terminals, directions, safe days and the count payloads.
#include <gtest/gtest.h>
#include <cjson/cJSON.h>

#include <QDate>
#include <memory>

#include "base/paths.h"
#include "board_fixture.h"
#include "boards/board_frame.h"
#include "boards/board_producers.h"
#include "boards/board_store.h"
#include "boards/vxkt_frame.h"
#include "testing/testkit.h"

namespace {

using boards::ReceivedFrame;
using boardfixture::frame;

// What one connection's buffer yields for a sequence of reads: the kinds of
// the frames taken, in order, and whether the connection is closed.
struct Outcome {
    // One entry goes into kinds and one into messages for each frame taken, so the same index in
    // both lists means the same frame. A discarded frame gets an entry as well.
    std::vector<ReceivedFrame::Kind> kinds;
    std::vector<QString> messages;
    bool closed = false;
};
// The buffer lives across the reads, so bytes left over from one read are completed by the next.
// After each read the inner loop drains all whole frames before more bytes are added. On an
// overlong length the outcome keeps the frames taken before it, and the remaining reads are not
// looked at.
Outcome receive(const std::vector<std::string>& reads) {
    Outcome o;
    std::string buf;
    for (const std::string& r : reads) {
        buf += r;
        std::string f;
        bool tooLong = false;
        // The tooLong flag is tested before the body runs, so what f holds for an overlong frame
        // is not parsed or counted.
        while (app::takeVxktFrame(buf, boards::kMaxReceivedBody, &f, &tooLong) && !tooLong) {
            const ReceivedFrame got = boards::readReceivedFrame(f);
            o.kinds.push_back(got.kind);
            o.messages.push_back(got.message);
        }
        if (tooLong) {
            o.closed = true;
            return o;
        }
    }
    return o;
}

TEST(BoardReceive, RulesOfTheReceiveSide) {
    const std::string hb = boardfixture::heartbeat();
    const std::string msg = boardfixture::message("reply", R"({"result":0})");
    // The length is given because the literal holds a zero byte, where construction from a plain C
    // string would stop. 18 is the 17 characters plus the literal's own terminator, so the body
    // ends in a second zero byte.
    std::string zero = frame(0x04, std::string("{\"message\":\"a\0b\"}", 18));
    // A header with no body behind it: the close has to follow from the length field alone, before
    // any body byte arrives.
    std::string longHeader = frame(0x04, {});
    const std::uint32_t over = boards::kMaxReceivedBody + 1;
    // Puts the length into bytes 16 to 19 of the header, lowest byte first. A length of 0x00010001
    // would be written as 01 00 01 00.
    for (int i = 0; i < 4; ++i) longHeader[16 + i] = static_cast<char>((over >> (8 * i)) & 0xFF);
    // A body of spaces is no JSON, so it ends as Discarded, which still proves it was read. With
    // the header above it pins the limit: the cap itself passes, one byte more closes.
    std::string atCap = frame(0x04, std::string(boards::kMaxReceivedBody, ' '));
    using K = ReceivedFrame::Kind;
    struct Row {
        const char* name;
        std::vector<std::string> reads;
        std::vector<K> kinds;
        bool closed;
    };
    // The split row cuts at 7, inside the 20-byte header, and at 27, inside the body. The garbage
    // row ends in three letters like the start of a frame, directly before a real one. After
    // badJson the heartbeat is still taken, so a bad body costs that frame and not the connection.
    // headerOnlyWaits stops one byte short of a header and yields neither a frame nor a close.
    const Row rows[] = {
        {"heartbeat", {hb}, {K::Heartbeat}, false},
        {"garbageBeforeAFrame", {"\x01\x02junkVXK" + hb}, {K::Heartbeat}, false},
        {"splitOverThreeReads", {msg.substr(0, 7), msg.substr(7, 20), msg.substr(27)}, {K::Message}, false},
        {"twoFramesInOneRead", {hb + msg}, {K::Heartbeat, K::Message}, false},
        {"frameAndHalfThenRest", {msg + hb.substr(0, 5), hb.substr(5)}, {K::Message, K::Heartbeat}, false},
        {"zeroByteDropped", {zero}, {K::Message}, false},
        {"lengthOverTheCapCloses", {longHeader}, {}, true},
        {"bodyAtTheCapIsRead", {atCap}, {K::Discarded}, false},
        {"badJson", {frame(0x04, "{not json"), hb}, {K::Discarded, K::Heartbeat}, false},
        {"noMessageKey", {frame(0x04, R"({"data":1})")}, {K::Discarded}, false},
        {"messageNotText", {frame(0x04, R"({"message":5})")}, {K::Discarded}, false},
        {"headerOnlyWaits", {hb.substr(0, 19)}, {}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const Outcome o = receive(r.reads);
        EXPECT_EQ(o.kinds, r.kinds);
        EXPECT_EQ(o.closed, r.closed);
    }
    EXPECT_EQ(receive({zero}).messages, std::vector<QString>{"ab"});
}

// A datagram has no buffer that a later one could complete, so the frame must start at the first
// byte and be all there.
TEST(BoardReceive, DatagramsCarryOneWholeFrame) {
    const std::string ask = boardfixture::message("push_tvboard_gettcpip", R"({"device":"A1:B2"})");
    struct Row {
        const char* name;
        std::string datagram;
        bool taken;
    };
    // 25 bytes reach past the header but cut the body; the incomplete row lacks just the last
    // byte. The heartbeat row is a well-formed header with six bytes after it, and is still no
    // message.
    const Row rows[] = {
        {"whole", ask, true},
        {"short", ask.substr(0, 25), false},
        {"incomplete", ask.substr(0, ask.size() - 1), false},
        {"heartbeat", boardfixture::heartbeat() + "123456", false},
        {"garbageFirst", "x" + ask, false},
        {"empty", "", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto f = boards::readBoardDatagram(r.datagram);
        // A refusal may show as no value or as a frame of another kind; both count as not taken.
        EXPECT_EQ(f.has_value() && f->kind == ReceivedFrame::Message, r.taken);
    }
    EXPECT_EQ(boards::readBoardDatagram(ask)->object.value("data").toObject().value("device").toString(), "A1:B2");
}

// cJSON reads back every value exactly as it went in.
TEST(BoardPayload, ValuesParseBackTheSameWithCjson) {
    testkit::TempProgramFolder pf;
    app::setProgramFolder(QString::fromStdString(pf.str()));
    // Each value strains one part of the escaping. A backslash at the end, for example, would
    // swallow the closing quote if it were left as it stands.
    const QString values[] = {"plain", "引号\"在中间", "反斜杠\\结尾\\", "两行\r\n第二行", "\"\\\"", "制表\t符", "",
                              "钢筋班 A1:B2:C3"};
    for (const QString& v : values) {
        SCOPED_TRACE(v.toStdString());
        boards::TMySendData r;
        r.messageId = boards::kCompareRecord;
        r.personName = v;
        r.personJob = v;
        std::string buf(boards::kBoardFrameBuffer, '\0');
        const std::size_t n = boards::BuildBoardMessage(buf.data(), buf.size(), r);
        // The body starts at byte 20. This check also keeps n - 20 below from wrapping round, as n
        // is unsigned.
        ASSERT_GT(n, 20u);
        // The deleter frees the parsed tree on each way out, including the early return of a
        // failed ASSERT.
        std::unique_ptr<cJSON, void (*)(cJSON*)> doc(cJSON_ParseWithLength(buf.data() + 20, n - 20), cJSON_Delete);
        ASSERT_TRUE(doc) << buf.substr(20, n - 20);
        const cJSON* data = cJSON_GetObjectItemCaseSensitive(doc.get(), "data");
        EXPECT_EQ(QString::fromUtf8(cJSON_GetObjectItemCaseSensitive(data, "personName")->valuestring), v);
        // The group payload goes through the same escaping.
        const QString g = boards::groupPayload({{v, 3, 1}}, "group");
        // The total of 3 keeps the group in the payload, so the array has a first element for
        // arr->child to point at.
        std::unique_ptr<cJSON, void (*)(cJSON*)> arr(cJSON_Parse(g.toUtf8().constData()), cJSON_Delete);
        ASSERT_TRUE(cJSON_IsArray(arr.get())) << g.toStdString();
        EXPECT_EQ(QString::fromUtf8(cJSON_GetObjectItemCaseSensitive(arr->child, "group")->valuestring), v);
    }
    // Line breaks go as they stand, not as \r\n escapes.
    EXPECT_EQ(boards::quoteJson("a\r\nb"), "\"a\r\nb\"");
}

TEST(BoardPayload, CountPayloadsLeaveEmptyGroupsOut) {
    EXPECT_EQ(boards::groupPayload({}, "group"), "[]");
    EXPECT_EQ(boards::groupPayload({{"a", 0, 0}, {"b", -1, 0}}, "job"), "[]");
    // The total decides whether a group stays: the one with 2 and nobody present is kept, the one
    // with 0 is dropped. The second argument names the key, and the counts are written as text.
    EXPECT_EQ(boards::groupPayload({{"钢筋班", 12, 7}, {"空班", 0, 0}, {"木工班", 2, 0}}, "group"),
              R"([{"group":"钢筋班","total":"12","current":"7"},{"group":"木工班","total":"2","current":"0"}])");
    // Figures for both views: 10 workers less 4 attended gives the 6 absent expected below, and 6
    // entered less 2 left agrees with 4 present.
    boards::AccessFigures f;
    f.safeDays = "5";
    f.workers = 10;
    f.attended = 4;
    f.site.entered = 6;
    f.site.left = 2;
    f.site.current = 4;
    EXPECT_EQ(boards::accessPayload(true, f),
              R"([{"produce_type":"1","produce_name":"安全生产天数","produce_num":"5"},)"
              R"({"produce_type":"2","produce_name":"劳工总数","produce_num":"10"},)"
              R"({"produce_type":"3","produce_name":"今日出勤","produce_num":"4"},)"
              R"({"produce_type":"4","produce_name":"今未出勤","produce_num":"6"}])");
    EXPECT_EQ(boards::accessPayload(false, f),
              R"([{"produce_type":"1","produce_name":"安全生产天数","produce_num":"5"},)"
              R"({"produce_type":"2","produce_name":"在场人数","produce_num":"4"},)"
              R"({"produce_type":"3","produce_name":"进场人数","produce_num":"6"},)"
              R"({"produce_type":"4","produce_name":"出场人数","produce_num":"2"}])");
}

TEST(BoardLinks, TerminalsMatchWhole) {
    struct Row {
        const char* linked;
        const char* ip;
        bool linkedTo;
    };
    const Row rows[] = {
        {",192.168.1.10", "192.168.1.1", false}, {",192.168.1.10", "192.168.1.10", true},
        {",192.168.1.1,192.168.1.10", "192.168.1.1", true}, {",10.0.0.5", "0.0.5", false},
        {"", "", false}, {",,", "", false}, {" ,192.168.1.7 , ", "192.168.1.7", true},
        {",192.168.1.7", "192.168.1.70", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.linked) + " / " + r.ip);
        EXPECT_EQ(boards::isLinked(r.linked, r.ip), r.linkedTo);
    }
    EXPECT_EQ(boards::linkedTerminals(",a,,b, c "), (QStringList{"a", "b", "c"}));
}

TEST(BoardRules, DirectionsAndSafeDays) {
    for (const auto& [text, flag] : std::vector<std::pair<QString, QString>>{
             {"入口", "1"}, {"出口", "2"}, {"", "0"}, {"出入口", "0"}, {"Exit", "0"}})
        EXPECT_EQ(boards::directionFlag(text), flag) << text.toStdString();
    // A fixed day keeps the expected numbers independent of the clock.
    const QDate today(2026, 12, 31);
    struct Row {
        const char* name;
        const char* start;
        const char* end;
        const char* days;
    };
    // From 21 to 31 December is 10 days. A project that ended on the 11th stops there, giving 10
    // and not 30. The first day counts as 1, not 0, and a start five days ahead gives the
    // distance, 5. A missing or unreadable date gives the fallback text passed in, here a dash.
    const Row rows[] = {
        {"startsToday", "2026-12-31", "2027-06-30", "1"},
        {"tenDaysIn", "2026-12-21", "2027-06-30", "10"},
        {"endedCountsToTheEnd", "2026-12-01", "2026-12-11", "10"},
        {"slashesAndDots", "2026/12/21", "2027.6.30", "10"},
        {"noEnd", "2026-12-21", "", "-"},
        {"noStart", "", "2027-01-01", "-"},
        {"unreadable", "soon", "2027-01-01", "-"},
        {"startInTheFuture", "2027-01-05", "2027-06-30", "5"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(boards::safeDays(r.start, r.end, today, "-"), r.days);
    }
}

}  // namespace
