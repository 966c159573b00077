#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class TDuplicates { dupIgnore, dupAccept, dupError };
using enum TDuplicates;

// Encoding of a list's file on disk.
enum class TTextEncoding { Win1252, Utf8 };

// A list of texts with the Names/Values view, delimited text and sorting.
class TStringList {
public:
    TStringList() = default;
    virtual ~TStringList() = default;

    int Count() const { return static_cast<int>(items_.size()); }
    const std::string& operator[](int i) const;
    const std::string& Strings(int i) const { return (*this)[i]; }
    void SetStrings(int i, std::string value);

    int Add(std::string s);
    void AddStrings(const TStringList& other);
    void Append(std::string s) { Add(std::move(s)); }
    void Insert(int index, std::string s);
    void Delete(int index);
    void Clear() { items_.clear(); }
    void Exchange(int a, int b);
    void Move(int from, int to);
    int IndexOf(std::string_view s) const;
    bool Find(std::string_view s, int& index) const;

    // Lines joined with the line break (CR LF), each one ended by it.
    std::string Text() const;
    // Splits at CR LF, LF or CR.
    void SetText(std::string_view text);

    std::string LineBreak = "\r\n";
    char Delimiter = ',';
    char QuoteChar = '"';
    char NameValueSeparator = '=';
    bool StrictDelimiter = false;
    bool CaseSensitive = false;

    // Items joined with Delimiter; items with blanks, quotes or the delimiter are quoted.
    std::string DelimitedText() const;
    void SetDelimitedText(std::string_view text);
    std::string CommaText() const;
    void SetCommaText(std::string_view text);

    std::string Names(int i) const;
    std::string ValueFromIndex(int i) const;
    // Value of the first "name=value" line, empty when absent.
    std::string Values(std::string_view name) const;
    // Sets the value; an empty value removes the line.
    void SetValue(std::string_view name, std::string_view value);
    int IndexOfName(std::string_view name) const;

    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates = dupIgnore;
    void Sort();

    void LoadFromFile(const std::string& path, TTextEncoding enc = TTextEncoding::Win1252);
    void SaveToFile(const std::string& path, TTextEncoding enc = TTextEncoding::Win1252) const;

    const std::vector<std::string>& Items() const { return items_; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

protected:
    int CompareStrings(std::string_view a, std::string_view b) const;

private:
    void CheckIndex(int i) const;
    std::vector<std::string> items_;
    bool sorted_ = false;
};

using TStrings = TStringList;
