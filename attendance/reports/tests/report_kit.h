// Stand-ins of the report page tests for the shared message box, the save
// dialog and the language setting.
#pragma once

#include <QString>
#include <QStringList>

#include "attendance/reports/ReportPage.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"

namespace reports_test {

// Answers every message box with its first button and keeps the texts.
struct Boxes {
    QStringList texts;
    Boxes() {
        app::setMessageBoxResponder([this](const QString&, const QString& text, const QStringList&) {
            texts << text;
            return 1;
        });
    }
    ~Boxes() { app::setMessageBoxResponder({}); }
    QString last() const { return texts.isEmpty() ? QString() : texts.back(); }
};

// The export's file choice: `answer` ("" = cancel); the suggested name kept.
struct Chooser {
    QString answer;
    QString suggested;
    Chooser() {
        reports::setFileChooser([this](QWidget*, const QString& s) {
            suggested = s;
            return answer;
        });
    }
    ~Chooser() { reports::setFileChooser({}); }
};

struct Language {
    int keep = texts::CurrentLanguage;
    explicit Language(int l) { texts::CurrentLanguage = l; }
    ~Language() { texts::CurrentLanguage = keep; }
};

}  // namespace reports_test
