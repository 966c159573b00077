/*
 * Asks for file names and fonts and opens documents, letting an installed function stand in for
 * the desktop. Each kind of question has one process-wide slot, held in a static behind an
 * accessor. The Set functions swap a slot's content and return the former one, so a caller can put
 * it back later. The prompts and OpenDocument look at their slot first and turn to Qt only when it
 * is empty.
 */
#include "platform/ui/FileDialogs.h"

#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDialog>
#include <QStandardPaths>
#include <QUrl>

namespace {

TSaveFileAnswerer& SaveAnswerer() {
    // Built on the first call, so an answerer can be installed even during static initialisation.
    static TSaveFileAnswerer answerer;
    return answerer;
}

TOpenFileAnswerer& OpenAnswerer() {
    static TOpenFileAnswerer answerer;
    return answerer;
}

TDocumentOpener& Opener() {
    static TDocumentOpener opener;
    return opener;
}

} // namespace

TSaveFileAnswerer SetSaveFileAnswerer(TSaveFileAnswerer answerer) {
    TSaveFileAnswerer previous = std::move(SaveAnswerer());
    SaveAnswerer() = std::move(answerer);
    return previous;
}

std::string DialogFilter(const std::string& filter) {
    std::vector<std::string> parts = SplitString(filter, "|");
    std::string out;
    // Takes the parts in pairs: "Text|*.txt|All|*" gives "Text (*.txt);;All (*)". A last
    // description without a pattern is dropped, since i + 1 must still be in range.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (!out.empty())
            out += ";;";
        out += parts[i] + " (" + parts[i + 1] + ")";
    }
    return out;
}

std::string DocumentsFolder() {
    QString pasta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (pasta.isEmpty())
        pasta = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    return IncludeTrailingPathDelimiter(pasta.toStdString());
}

bool PromptForSaveFile(const TSaveFileRequest& request, std::string& fileName) {
    if (SaveAnswerer())
        return SaveAnswerer()(request, fileName);
    // Any "/" marks a name that has its folder already and is passed unchanged; "a.html" gets the
    // documents folder in front, and an empty name proposes that folder alone.
    const std::string proposto =
        request.FileName.find('/') == std::string::npos ? DocumentsFolder() + request.FileName : request.FileName;
    QString chosen = QFileDialog::getSaveFileName(
        QApplication::activeWindow(), QString(), QString::fromStdString(proposto),
        QString::fromStdString(DialogFilter(request.Filter)), nullptr, QFileDialog::DontConfirmOverwrite);
    // Qt returns an empty string on cancel; fileName then keeps the caller's value.
    if (chosen.isEmpty())
        return false;
    fileName = chosen.toStdString();
    return true;
}

TOpenFileAnswerer SetOpenFileAnswerer(TOpenFileAnswerer answerer) {
    TOpenFileAnswerer previous = std::move(OpenAnswerer());
    OpenAnswerer() = std::move(answerer);
    return previous;
}

bool PromptForOpenFile(const TOpenFileRequest& request, std::string& fileName) {
    if (OpenAnswerer())
        return OpenAnswerer()(request, fileName);
    QString chosen = QFileDialog::getOpenFileName(QApplication::activeWindow(), QString::fromStdString(request.Title),
                                                  QString::fromStdString(DocumentsFolder()),
                                                  QString::fromStdString(DialogFilter(request.Filter)));
    if (chosen.isEmpty())
        return false;
    fileName = chosen.toStdString();
    return true;
}

TDocumentOpener SetDocumentOpener(TDocumentOpener opener) {
    TDocumentOpener previous = std::move(Opener());
    Opener() = std::move(opener);
    return previous;
}

void OpenDocument(const std::string& pathOrUrl) {
    // An installed opener takes over completely: the warning box below is not shown for it.
    if (Opener()) {
        Opener()(pathOrUrl);
        return;
    }
    QString s = QString::fromStdString(pathOrUrl);
    // Only text with "://" is parsed as an address. Anything else is a path, and fromLocalFile
    // keeps characters such as "#" as part of the file name.
    QUrl url = s.contains("://") ? QUrl(s) : QUrl::fromLocalFile(s);
    // a desktop without a browser or viewer for it says so on the terminal only: the user is told here
    if (!QDesktopServices::openUrl(url))
        ShowMessageBox({"Não foi possível abrir \"" + pathOrUrl + "\": nenhum programa do sistema abre este endereço.",
                        "Aviso", miWarning, mbOK});
}

namespace {

TFolderAnswerer& FolderAnswererSlot() {
    static TFolderAnswerer answerer;
    return answerer;
}

} // namespace

TFolderAnswerer SetFolderAnswerer(TFolderAnswerer answerer) {
    TFolderAnswerer previous = std::move(FolderAnswererSlot());
    FolderAnswererSlot() = std::move(answerer);
    return previous;
}

// Returns a reference to the slot itself, so a later SetFolderAnswerer shows through a reference
// kept from here.
const TFolderAnswerer& FolderAnswerer() {
    return FolderAnswererSlot();
}

namespace {

TFontAnswerer& FontAnswererSlot() {
    static TFontAnswerer answerer;
    return answerer;
}

} // namespace

TFontAnswerer SetFontAnswerer(TFontAnswerer answerer) {
    TFontAnswerer previous = std::move(FontAnswererSlot());
    FontAnswererSlot() = std::move(answerer);
    return previous;
}

bool PromptForFont(QFont& font, QColor& color) {
    if (FontAnswererSlot())
        return FontAnswererSlot()(font, color);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, QApplication::activeWindow());
    // On cancel getFont returns the starting font, so only ok tells a choice from a cancel.
    if (ok)
        font = chosen;
    return ok;
}
