// The chart page and the web view operations.
#include "site/chart_view.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <QStringList>
#include <QUrl>
#include <QWebEngineView>
#include <utility>
#include <vector>

#include "foundation/texts/texts.h"

// The resource lives in a static library: referenced here, so it is linked
// (outside any namespace, as its initializer is).
static void initChartResource() { Q_INIT_RESOURCE(echarts); }

namespace site {

namespace {

// The load state of a view: scripts asked for while the page loads run when
// it has loaded. A child of the view, found by its object name.
class ViewState : public QObject {
public:
    explicit ViewState(QWebEngineView* view) : QObject(view), view_(view) {
        setObjectName("vqChartViewState");
        // Each new load closes the gate again, so scripts asked for during a reload wait for the
        // new page and do not run in the old one.
        connect(view, &QWebEngineView::loadStarted, this, [this] { loaded_ = false; });
        // The success flag is ignored: a failed load opens the gate too, and waiting scripts are
        // not held forever.
        connect(view, &QWebEngineView::loadFinished, this, [this](bool) {
            // Must be set before the loop; otherwise run() would put each script back into the
            // queue.
            loaded_ = true;
            std::vector<QString> pending;
            // The queue is emptied before its scripts run, so one queued meanwhile goes to a fresh
            // list and does not disturb the loop. They run in the order they were asked for.
            pending.swap(pending_);
            for (const QString& s : pending) run(s);
        });
    }
    void run(const QString& script) {
        if (!loaded_) {
            pending_.push_back(script);
            return;
        }
        // runJavaScript returns without waiting for the script, and its result is not used.
        if (view_) view_->page()->runJavaScript(script);
    }
    bool loaded() const { return loaded_; }

private:
    QPointer<QWebEngineView> view_;
    // False until a first load has finished, so a script asked for earlier is queued as well.
    bool loaded_ = false;
    std::vector<QString> pending_;
};

// Gives null for a null view and for one that was never loaded through WebViewLoadHtml; the
// callers treat both as "no page". ViewState declares no Q_OBJECT, so the object name, not the
// type, is what singles it out.
ViewState* stateOf(const QWebEngineView* view) {
    return view ? view->findChild<ViewState*>("vqChartViewState", Qt::FindDirectChildrenOnly) : nullptr;
}

// The page only defines ShowmyChart; nothing is drawn until a script calls it. The label formatter
// leaves zero bars without a number: for ydata [0,3] only the 3 is shown. The texts "(日期)", "(人)"
// and "数量" are also the search keys in chartPageText, so a change here needs the same change
// there.
const char* const kPage[] = {
    "<html>",
    "<body scroll=no padding=0 topmargin=1 leftmargin=1  ondragstart=\"return false;\" oncontextmenu=\"return false;\">",
    "<div id=\"container\" style=\"height: 100%\"></div>",
    "<script type=\"text/javascript\" src=\"js/echarts.js\"></script> ",
    "<script type=\"text/javascript\">",
    "function ShowmyChart(xdata,ydata){",
    "var dom = document.getElementById(\"container\");",
    "var myChart = echarts.init(dom);",
    "option = {",
    "color: [\"#3398DB\"],",
    "tooltip : {",
    "trigger: \"axis\",",
    "axisPointer : {",
    "type : \"shadow\"",
    "}",
    "},",
    "grid: {",
    "left: \"1%\",",
    "right: \"6%\",",
    "bottom: \"3%\",",
    "containLabel: true",
    "},",
    "xAxis : [",
    "{",
    "name:\"(日期)\",",
    "type : \"category\",",
    "data :xdata,",
    "axisTick: {",
    "alignWithLabel: true",
    "}",
    "}",
    "],",
    "yAxis : [",
    "{",
    "name:\"(人)\",",
    "type : \"value\",",
    "minInterval : 1",
    "}",
    "],",
    "series : [",
    "{",
    "name:\"数量\",",
    "type:\"bar\",",
    "barWidth: \"50%\",",
    "data:ydata,",
    "label: { ",
    "formatter: function(params) {",
    "if (params.value > 0) {",
    "\treturn params.value;",
    "} else { ",
    "\treturn \"\";",
    "}",
    "},",
    "   show: true, ",
    "   rotate: 50, ",
    "  position: \"top\",",
    "  distance: 20, ",
    "  verticalAlign: \"middle\",",
    " textStyle: { ",
    "   color: \"black\", ",
    "   fontSize: 12 ",
    "  } ",
    "  } ",
    "}",
    "]",
    "};",
    ";",
    "if (option && typeof option === \"object\") {",
    "myChart.setOption(option, true);",
    "};",
    "};",
    "</script>",
    "</body></html>",
};

QString withSlash(const QString& folder) { return folder.endsWith('/') ? folder : folder + "/"; }

}  // namespace

QByteArray embeddedChartScript() {
    // Registers the resource before the file is opened; without it the path ":/js/echarts.js" may
    // not exist.
    initChartResource();
    QFile f(":/js/echarts.js");
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool ExtractChartScript(const QString& folder, QString* error) {
    const QString path = withSlash(folder) + "js/echarts.js";
    // Only the presence of the file is tested, not its content.
    if (QFile::exists(path)) return true;
    const QByteArray bytes = embeddedChartScript();
    if (bytes.isEmpty()) {
        if (error) *error = "the chart library is not embedded";
        return false;
    }
    if (!QDir().mkpath(withSlash(folder) + "js")) {
        if (error) *error = "cannot create " + withSlash(folder) + "js";
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place on commit(). A write that breaks
    // off therefore leaves no partial file, which the test above would accept as present from then
    // on.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        if (error) *error = out.errorString();
        return false;
    }
    return true;
}

QString chartPageText(int language) {
    // The axis and series names in the language.
    const std::pair<QString, QString> names[] = {{"(日期)", texts::InLanguage("(日期)", "(day)", language)},
                                                 {"(人)", texts::InLanguage("(人)", "(pers.)", language)},
                                                 {"数量", texts::InLanguage("数量", "Count", language)}};
    QString text;
    for (const char* line : kPage) {
        QString l = QString::fromUtf8(line);
        // Each name is replaced wherever it occurs in a line: in English name:"(日期)" becomes
        // name:"(day)".
        for (const auto& [zh, shown] : names) l.replace(zh, shown);
        text += l + "\r\n";
    }
    return text;
}

void WriteChartPage(QWebEngineView* view, const QString& folder) {
    const QString text = chartPageText();
    if (!text.isEmpty()) WebViewLoadHtml(view, text, folder);
}

void WebViewLoadHtml(QWebEngineView* view, const QString& html, const QString& folder) {
    if (!view) return;
    // Created once per view and before setHtml, so that it sees the signals of this first load.
    if (!stateOf(view)) new ViewState(view);
    // The closing slash matters: relative to "/app" the address js/echarts.js would resolve to
    // "/js/echarts.js", relative to "/app/" to "/app/js/echarts.js".
    view->setHtml(html, QUrl::fromLocalFile(withSlash(folder)));
}

void WebViewSetBorderStyle(QWebEngineView* view, int mode) {
    ViewState* s = stateOf(view);
    if (!s) return;
    // Goes through the load state, so a style set right after loading is applied once the body
    // exists.
    s->run(mode == 0 ? "if (document.body) document.body.style.borderStyle = 'none';"
                     : "if (document.body) document.body.style.borderStyle = '';");
}

void WebViewExecScript(QWebEngineView* view, const QString& script, const QString& language) {
    ViewState* s = stateOf(view);
    if (!s || language.compare("javascript", Qt::CaseInsensitive) != 0) return;
    // A failing call throws inside the page only.
    s->run("try { " + script + "; } catch (e) {}");
}

// False before the first load and again while a new page loads. True means that loading has ended,
// even if it failed.
bool WebViewHasDocument(const QWebEngineView* view) {
    const ViewState* s = stateOf(view);
    return s && s->loaded();
}

}  // namespace site
