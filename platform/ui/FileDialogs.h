#pragma once

#include <functional>
#include <string>

class QColor;
class QFont;

// A save-file question: filter in the "Description|pattern|Description|pattern" form.
struct TSaveFileRequest {
    std::string Filter;
    std::string FileName; // proposed name; one without a folder is proposed in the documents folder
};

// The user's documents folder (the desktop's, else the home folder), with a trailing delimiter: where file
// questions start, never the program's current folder.
std::string DocumentsFolder();

// Answers in place of the user: true with the chosen path, false when cancelled.
using TSaveFileAnswerer = std::function<bool(const TSaveFileRequest&, std::string& fileName)>;
TSaveFileAnswerer SetSaveFileAnswerer(TSaveFileAnswerer answerer);

// Asks for a file to write; an existing file is not questioned here (callers decide).
bool PromptForSaveFile(const TSaveFileRequest& request, std::string& fileName);

// An open-file question: title and filter in the same form.
struct TOpenFileRequest {
    std::string Title;
    std::string Filter;
};
using TOpenFileAnswerer = std::function<bool(const TOpenFileRequest&, std::string& fileName)>;
TOpenFileAnswerer SetOpenFileAnswerer(TOpenFileAnswerer answerer);
// Asks for an existing file to read.
bool PromptForOpenFile(const TOpenFileRequest& request, std::string& fileName);

// "(*.html)|*.html|(*.htm)|*.htm" as a file dialog's name filters ("(*.html) (*.html);;...").
std::string DialogFilter(const std::string& filter);

// Answers a font question in place of the user: true with the chosen font and colour, false when cancelled.
using TFontAnswerer = std::function<bool(QFont& font, QColor& color)>;
TFontAnswerer SetFontAnswerer(TFontAnswerer answerer);
// The font dialog over the active window, starting at the font and colour given, which hold the choice on OK.
bool PromptForFont(QFont& font, QColor& color);

// Opens a file or address with the program the desktop associates with it (never through a shell); when none
// opens it, a warning box says so.
using TDocumentOpener = std::function<void(const std::string& pathOrUrl)>;
TDocumentOpener SetDocumentOpener(TDocumentOpener opener);
void OpenDocument(const std::string& pathOrUrl);

// Answers a folder question in place of the user: true with the chosen folder, false when cancelled.
using TFolderAnswerer = std::function<bool(const std::string& startFolder, std::string& folder)>;
TFolderAnswerer SetFolderAnswerer(TFolderAnswerer answerer);
// The installed answerer; empty when folder questions show the real dialog.
const TFolderAnswerer& FolderAnswerer();
