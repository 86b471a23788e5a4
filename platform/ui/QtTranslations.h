// Qt's own texts (its file, print and colour dialogs, an edit's context menu) in the language of
// the library that shows them: Qt's translations of the system (Brazilian Portuguese, Spanish,
// English). Qt keeps one set for the whole process, so the standard dialogs install the active
// language's set before they open.
#pragma once

namespace ui {

// 1 Portuguese, 2 Spanish, 3 English; anything else is Portuguese. Without the translation files
// Qt's English texts stay.
void UseQtTranslations(int language);

}  // namespace ui
