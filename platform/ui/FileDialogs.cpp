#include "platform/ui/FileDialogs.h"

#include "platform/rtl/StrUtils.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDialog>
#include <QUrl>

namespace {

TSaveFileAnswerer& SaveAnswerer() {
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
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (!out.empty())
            out += ";;";
        out += parts[i] + " (" + parts[i + 1] + ")";
    }
    return out;
}

bool PromptForSaveFile(const TSaveFileRequest& request, std::string& fileName) {
    if (SaveAnswerer())
        return SaveAnswerer()(request, fileName);
    QString chosen = QFileDialog::getSaveFileName(
        QApplication::activeWindow(), QString(), QString::fromStdString(request.FileName),
        QString::fromStdString(DialogFilter(request.Filter)), nullptr, QFileDialog::DontConfirmOverwrite);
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
                                                  QString(), QString::fromStdString(DialogFilter(request.Filter)));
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
    if (Opener()) {
        Opener()(pathOrUrl);
        return;
    }
    QString s = QString::fromStdString(pathOrUrl);
    QUrl url = s.contains("://") ? QUrl(s) : QUrl::fromLocalFile(s);
    QDesktopServices::openUrl(url);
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
    if (ok)
        font = chosen;
    return ok;
}
