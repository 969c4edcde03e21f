#pragma once
// Qt's own dialogs (file save, print preview, the standard buttons) in Portuguese: Qt's translations for
// Brazilian Portuguese, from Debian's qt6-translations-l10n, whatever the system's language, since every
// text of the program is Portuguese.

class QCoreApplication;

namespace evolcusto::hostapp {

// Installs Qt's pt_BR translations into the application; false when they are not on the machine (the
// dialogs then stay in English and nothing else changes).
bool installQtTranslations(QCoreApplication& app);

} // namespace evolcusto::hostapp
