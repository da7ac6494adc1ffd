// The dashboard's chart: the page that defines ShowmyChart on ECharts, the
// library file js/echarts.js written from the program's resource, and the
// operations on the web view (load a page text, flat border, run a script).
// Script calls made while the page loads wait for its load; nothing spins.
// UI thread.
#pragma once

#include <QString>

class QWebEngineView;

namespace site {

// Writes folder + "js/echarts.js" from the embedded library when the file is
// missing; an existing file stays. False with `error` when it cannot be
// written.
bool ExtractChartScript(const QString& folder, QString* error = nullptr);
// The embedded library's bytes.
QByteArray embeddedChartScript();

// The chart page (lines joined by CR LF) with its axis and series names in `language`
// (-1: the current one); it loads js/echarts.js relative to the base URL,
// the program folder.
QString chartPageText(int language = -1);
// Loads the chart page into `view` with the program folder as base URL.
void WriteChartPage(QWebEngineView* view, const QString& folder);
// Makes `view` show `html`, relative addresses resolved against `folder`.
void WebViewLoadHtml(QWebEngineView* view, const QString& html, const QString& folder);
// Mode 0: the body's border style "none"; other modes: the default. No page
// yet: nothing.
void WebViewSetBorderStyle(QWebEngineView* view, int mode);
// Runs `script` in the view's page when `language` is "javascript"; a page
// that is still loading runs it once loaded. No page: nothing. Script errors
// are ignored.
void WebViewExecScript(QWebEngineView* view, const QString& script, const QString& language = "javascript");
// Whether the view holds a loaded page.
bool WebViewHasDocument(const QWebEngineView* view);

}  // namespace site
