// Qt's own file dialogs in the operator's language.
#pragma once

namespace uikit {

// From now on every Qt file dialog lists its files' dates in the default
// locale (the operator's language, set with its translations), not in the
// system's: a language save applies to the next dialog. Once per program.
void followLanguageInFileDialogs();

}  // namespace uikit
