#pragma once

#include <QString>
#include <QTextDocument>

#include <string>
#include <vector>

class QTextEdit;

// The paragraph settings of a rich editor's paragraph dialog; indents in centimetres.
struct TParagraphSettings {
    Qt::Alignment Alignment = Qt::AlignLeft;
    double LeftIndent = 0, RightIndent = 0, FirstIndent = 0;
};

// The settings of the paragraph under the cursor.
TParagraphSettings CurrentParagraph(const QTextEdit& editor);
// The settings given to every paragraph of the selection (the cursor's paragraph without one).
void ApplyParagraph(QTextEdit& editor, const TParagraphSettings& settings);

// The tab stops of the paragraph under the cursor, in centimetres, ascending.
std::vector<double> CurrentTabStops(const QTextEdit& editor);
// The tab stops of every paragraph of the selection replaced by these (left stops, in centimetres).
void ApplyTabStops(QTextEdit& editor, std::vector<double> stops);

// Selects the next occurrence of text after the cursor, going round to the start once; false when there is none.
bool FindInEditor(QTextEdit& editor, const QString& text, QTextDocument::FindFlags flags = {});
// Replaces the selected occurrence (or the next one) and selects the one after it; with all, every occurrence in the
// document as one undo step. Returns how many were replaced.
int ReplaceInEditor(QTextEdit& editor, const QString& text, const QString& with, QTextDocument::FindFlags flags,
                    bool all);

// An image file (PNG, JPEG, BMP, GIF) inserted at the cursor as a picture of the document; false when the file is
// not an image Qt can read.
bool InsertImageFile(QTextEdit& editor, const std::string& path);

// The dialogs of the editor's context menu over these operations; each works modally over the editor.
void ParagraphDialog(QTextEdit& editor);
void TabStopsDialog(QTextEdit& editor);
void FindDialog(QTextEdit& editor);
void ReplaceDialog(QTextEdit& editor);
// Asks for an image file and inserts it; other objects cannot be embedded in these texts.
void InsertObjectDialog(QTextEdit& editor);
