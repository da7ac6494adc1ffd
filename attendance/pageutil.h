// Small helpers of the attendance pages: messages in the operator's
// language through the shared message box, and a yes/no question.
#pragma once

#include "attendance/shifts.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"

namespace attendance {

inline void say(const QString& text) { app::ShowMessageBoxEx(text, texts::CurrentLanguage); }
inline void say(const char* zh, const char* en, const QString& detail = {}) {
    say(texts::InLanguage(zh, en) + detail);
}
inline void say(const Text& t, const QString& detail = {}) { say(t.zh, t.en, detail); }
// True only when the first button ("是") was chosen.
inline bool ask(const QString& text) {
    app::ShowMessageBoxEx_Choose(text, texts::CurrentLanguage);
    return app::MessageBoxAnswer.load() == 1;
}

}  // namespace attendance
