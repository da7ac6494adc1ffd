// Board message producers.
#include "boards/board_producers.h"

#include <map>

#include "boards/board_frame.h"

namespace boards {
namespace {

// The send buffer of this thread (one frame at a time).
std::vector<char>& frameBuffer() {
    // Allocated once per thread and reused for each frame. The outlet receives a pointer into it,
    // and the next frame built on the same thread overwrites the bytes.
    thread_local std::vector<char> b(kBoardFrameBuffer + 1);
    return b;
}

// Builds the record's frame and sends it to its board. A frame that cannot
// be built is logged by the builder and skipped: the run goes on.
void buildAndSend(BoardOutlet& out, const TMySendData& r) {
    std::vector<char>& buf = frameBuffer();
    const std::size_t n = BuildBoardMessage(buf.data(), kBoardFrameBuffer, r);
    // The outlet's answer is not evaluated: a board that does not take its frame neither ends the
    // run nor makes it count as failed, and the next board still gets its turn.
    if (n > 0) out.sendFrame(r.boardIp, buf.data(), n);
}

// The boards that are connected now.
bool connectedBoards(db::Connection& c, BoardOutlet& out, std::vector<BoardRow>* boards, QString* error) {
    std::vector<BoardRow> all;
    if (!readBoards(c, &all, error)) return false;
    // The caller's list is cleared only after the read has succeeded, so a failed read leaves it
    // as it was. Rows of boards without a connection are dropped here, which spares building
    // frames for them.
    boards->clear();
    for (BoardRow& b : all)
        if (out.isConnected(b.ip)) boards->push_back(std::move(b));
    return true;
}

bool attendance(const BoardRow& b) { return b.modelSelect == "1"; }

// The request of a message for board `b`.
TMySendData requestFor(int id, const BoardRow& b) {
    // Fields not set here keep their defaults; the caller adds those its message needs before
    // building the frame.
    TMySendData r;
    r.messageId = id;
    r.boardKey = b.key;
    r.boardIp = b.ip;
    r.modelSelect = b.modelSelect;
    return r;
}

bool projectsOf(db::Connection& c, std::vector<ProjectRow>* projects, QString* error) {
    // The error text is taken from the connection right after the failed read, so that callers can
    // report it in the same way as an error from readBoards.
    if (readProjects(c, projects)) return true;
    *error = c.lastError();
    return false;
}

bool sendGroups(db::Connection& c, BoardOutlet& out, CountBy by, const QDate& today, QString* error) {
    std::vector<BoardRow> boards;
    if (!connectedBoards(c, out, &boards, error)) return false;
    if (boards.empty()) return true;
    // One payload per template, made the first time a board of it needs it.
    std::map<bool, QString> payloads;
    for (const BoardRow& b : boards) {
        // A stop is no failure: the run returns true and the remaining boards get nothing.
        if (out.stopping()) return true;
        const bool att = attendance(b);
        // Counting reads the database, so it is done at most twice in a run: with five connected
        // boards, three of them on the attendance template, the first board of each template
        // triggers a count and the other three reuse the payload.
        if (!payloads.count(att)) {
            std::vector<GroupCount> counts;
            if (!countGroups(c, by, att, today, &counts)) {
                *error = "count failed";
                return false;
            }
            payloads[att] = groupPayload(counts, by == CountBy::Team ? "group" : "job");
        }
        TMySendData r = requestFor(by == CountBy::Team ? kGroupState : kJobState, b);
        r.payload = payloads[att];
        buildAndSend(out, r);
    }
    return true;
}

}  // namespace

QString groupPayload(const std::vector<GroupCount>& counts, const char* key) {
    QStringList objects;
    for (const GroupCount& g : counts) {
        // Groups without people are left out; if none remains, the result is "[]", which is still
        // valid JSON.
        if (g.total <= 0) continue;
        objects << "{" + quoteJson(key) + ":" + quoteJson(g.name) + ",\"total\":" + quoteJson(QString::number(g.total)) +
                       ",\"current\":" + quoteJson(QString::number(g.current)) + "}";
    }
    return "[" + objects.join(",") + "]";
}

QString accessPayload(bool att, const AccessFigures& f) {
    struct Item {
        const char* name;
        int num;
    };
    // The template chooses the names and figures of items 2 to 4, while item 1 is the same for
    // both. With 120 workers and 95 attended, the attendance template shows 120, 95 and 25; the
    // other one shows the people present, entered and left.
    const Item second = att ? Item{"劳工总数", f.workers} : Item{"在场人数", f.site.current};
    const Item third = att ? Item{"今日出勤", f.attended} : Item{"进场人数", f.site.entered};
    const Item fourth = att ? Item{"今未出勤", f.workers - f.attended} : Item{"出场人数", f.site.left};
    auto object = [](int type, const QString& name, const QString& num) {
        return "{\"produce_type\":" + quoteJson(QString::number(type)) + ",\"produce_name\":" + quoteJson(name) +
               ",\"produce_num\":" + quoteJson(num) + "}";
    };
    return "[" + object(1, "安全生产天数", f.safeDays) + "," + object(2, second.name, QString::number(second.num)) + "," +
           object(3, third.name, QString::number(third.num)) + "," +
           object(4, fourth.name, QString::number(fourth.num)) + "]";
}

bool SendTitle(db::Connection& c, BoardOutlet& out, QString* error) {
    std::vector<ProjectRow> projects;
    if (!projectsOf(c, &projects, error)) return false;
    if (projects.empty()) return true;
    std::vector<BoardRow> boards;
    if (!connectedBoards(c, out, &boards, error)) return false;
    // Each connected board gets one title per project, so two projects and three boards make six
    // frames, and the last project's title reaches a board last.
    for (const ProjectRow& p : projects)
        for (const BoardRow& b : boards) {
            if (out.stopping()) return true;
            TMySendData r = requestFor(kTitle, b);
            r.projectKey = p.key;
            r.projectName = p.name;
            r.companyName = p.company;
            buildAndSend(out, r);
        }
    return true;
}

bool SendNotice(db::Connection& c, BoardOutlet& out, QString* error) {
    std::vector<BoardRow> boards;
    if (!connectedBoards(c, out, &boards, error)) return false;
    for (const BoardRow& b : boards) {
        if (out.stopping()) return true;
        // Only boards with a send flag of 0 or 2 and a notice kind set get a frame; the others are
        // passed over without ending the run.
        if ((b.sendFlag != 0 && b.sendFlag != 2) || b.noticeFlag.isEmpty()) continue;
        TMySendData r = requestFor(kNotice, b);
        r.noticeFlag = b.noticeFlag;
        r.notice = b.notice;
        buildAndSend(out, r);
    }
    return true;
}

bool SendGroupState(db::Connection& c, BoardOutlet& out, const QDate& today, QString* error) {
    return sendGroups(c, out, CountBy::Team, today, error);
}

bool SendJobState(db::Connection& c, BoardOutlet& out, const QDate& today, QString* error) {
    return sendGroups(c, out, CountBy::WorkType, today, error);
}

bool SendAccessState(db::Connection& c, BoardOutlet& out, const QDate& today, QString* error) {
    std::vector<ProjectRow> projects;
    if (!projectsOf(c, &projects, error)) return false;
    if (projects.empty()) return true;
    std::vector<BoardRow> boards;
    if (!connectedBoards(c, out, &boards, error)) return false;
    if (boards.empty()) return true;
    for (const ProjectRow& p : projects) {
        AccessFigures f;
        f.safeDays = safeDays(p.startDate, p.endDate, today, "0");
        // A negative count is raised to 0, so it cannot reach the boards or the absent figure
        // calculated from it.
        f.workers = std::max(0, countWorkers(c));
        QString total, current;
        // The attended figure is taken over only on a return value of 1; otherwise it keeps its
        // default of 0 and the run goes on.
        if (CountAttendance(c, QString(), CountBy::Team, today, &total, &current) == 1) f.attended = current.toInt();
        CountOnSite(c, QString(), CountBy::Team, &f.site);
        // Both payloads are built before the first frame goes out, so all boards show figures from
        // the same reading for this project.
        std::map<bool, QString> payloads{{true, accessPayload(true, f)}, {false, accessPayload(false, f)}};
        for (const BoardRow& b : boards) {
            if (out.stopping()) return true;
            TMySendData r = requestFor(kAccessState, b);
            r.payload = payloads[attendance(b)];
            buildAndSend(out, r);
        }
    }
    return true;
}

}  // namespace boards
