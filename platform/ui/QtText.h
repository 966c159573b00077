#pragma once

#include <QString>

#include <string>

class QLineEdit;

// Texts between the program's UTF-8 strings and Qt's.
inline QString ToQString(const std::string& s) {
    return QString::fromStdString(s);
}

inline std::string ToStdString(const QString& s) {
    return s.toStdString();
}

// The text of an edit (empty without one), and the same without the blanks around it.
std::string TextOf(const QLineEdit* edit);
std::string TrimmedTextOf(const QLineEdit* edit);
