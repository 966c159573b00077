/*
 * Holds strings in a vector, either in the order given or kept sorted, and converts them to and
 * from line text, delimited text, name-value pairs and files. The text parsers and AddStrings feed
 * items through Add, so a sorted list applies its order and duplicate rule to them too. Find
 * serves both lookup and placement in a sorted list, and relies on items_ being ordered as
 * CompareStrings orders them. Text passes through the list as UTF-8, and file access converts from
 * or to Windows-1252 on request.
 */
#include "platform/rtl/TStringList.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

void TStringList::CheckIndex(int i) const {
    if (i < 0 || i >= Count())
        throw EListError("List index out of bounds (" + std::to_string(i) + ")");
}

const std::string& TStringList::operator[](int i) const {
    CheckIndex(i);
    return items_[static_cast<size_t>(i)];
}

void TStringList::SetStrings(int i, std::string value) {
    // Replacing an item in place could break the order that the binary search in Find depends on.
    if (sorted_)
        throw EListError("Operation not allowed on sorted list");
    CheckIndex(i);
    items_[static_cast<size_t>(i)] = std::move(value);
}

int TStringList::CompareStrings(std::string_view a, std::string_view b) const {
    // Find and Sort share this comparison, so changing CaseSensitive on a list already sorted
    // leaves its order out of step until Sort runs again.
    return CaseSensitive ? CompareStr(a, b) : CompareText(a, b);
}

int TStringList::Add(std::string s) {
    if (!sorted_) {
        items_.push_back(std::move(s));
        return Count() - 1;
    }
    int index;
    // Find sets index in either case: the position of an equal item, or the place to insert. When
    // duplicates are accepted, the new string goes before its equals.
    if (Find(s, index)) {
        if (Duplicates == dupIgnore)
            return index;
        if (Duplicates == dupError)
            throw EListError("String list does not allow duplicates");
    }
    items_.insert(items_.begin() + index, std::move(s));
    return index;
}

void TStringList::AddStrings(const TStringList& other) {
    for (const auto& s : other.items_)
        Add(s);
}

void TStringList::Insert(int index, std::string s) {
    if (sorted_)
        throw EListError("Operation not allowed on sorted list");
    // An index equal to Count() is allowed and appends.
    if (index < 0 || index > Count())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    items_.insert(items_.begin() + index, std::move(s));
}

void TStringList::Delete(int index) {
    CheckIndex(index);
    items_.erase(items_.begin() + index);
}

void TStringList::Exchange(int a, int b) {
    CheckIndex(a);
    CheckIndex(b);
    std::swap(items_[static_cast<size_t>(a)], items_[static_cast<size_t>(b)]);
}

void TStringList::Move(int from, int to) {
    CheckIndex(from);
    CheckIndex(to);
    std::string s = std::move(items_[static_cast<size_t>(from)]);
    // The target is the final position, counted after removal: moving 0 to 2 in a, b, c gives b,
    // c, a. As it was below the old count, it is still a valid insertion point in the shortened
    // list.
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, std::move(s));
}

bool TStringList::Find(std::string_view s, int& index) const {
    // binary search of a sorted list; index is the insertion point when absent
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = CompareStrings(items_[static_cast<size_t>(mid)], s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                // Without accepted duplicates one match is enough: lo = mid with hi = mid - 1 ends
                // the loop. Otherwise the search goes on leftwards to the first equal item, so "b"
                // in a, b, b, c yields index 1.
                if (Duplicates != dupAccept)
                    lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

int TStringList::IndexOf(std::string_view s) const {
    if (sorted_) {
        int index;
        // Find leaves an insertion point in index even when it fails, so its result decides, not
        // the index.
        return Find(s, index) ? index : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(items_[static_cast<size_t>(i)], s) == 0)
            return i;
    return -1;
}

std::string TStringList::Text() const {
    size_t n = 0;
    for (const auto& s : items_)
        n += s.size() + LineBreak.size();
    std::string r;
    r.reserve(n);
    for (const auto& s : items_) {
        r += s;
        // The last item gets a line break too; SetText does not turn that final break into an
        // extra empty item.
        r += LineBreak;
    }
    return r;
}

void TStringList::SetText(std::string_view text) {
    items_.clear();
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            // CR LF counts as one break, while a lone CR or LF also ends a line. "a\n\nb" gives
            // three items, the middle one empty.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    // Picks up a last line that has no break after it.
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    for (auto& l : lines)
        Add(std::move(l));
}

std::string TStringList::DelimitedText() const {
    std::string r;
    for (size_t k = 0; k < items_.size(); ++k) {
        const std::string& s = items_[k];
        if (k)
            r += Delimiter;
        bool quote = false;
        // The cast matters where char is signed: bytes of 0x80 and above would be negative, and
        // non-ASCII text would be quoted as if it held blanks.
        for (char c : s)
            if (c == Delimiter || c == QuoteChar || (!StrictDelimiter && static_cast<unsigned char>(c) <= ' '))
                quote = true;
        // A single empty item is written as a pair of quotes, since plain empty text reads back as
        // a list with no items.
        if (s.empty() && items_.size() == 1)
            quote = true;
        if (quote) {
            r += QuoteChar;
            for (char c : s) {
                r += c;
                // A quote inside the item is doubled, and SetDelimitedText folds the pair back
                // into one.
                if (c == QuoteChar)
                    r += c;
            }
            r += QuoteChar;
        } else {
            r += s;
        }
    }
    return r;
}

void TStringList::SetDelimitedText(std::string_view text) {
    items_.clear();
    size_t i = 0;
    const size_t n = text.size();
    // Unless StrictDelimiter is set, blanks and control characters separate items as the delimiter
    // does: with a comma, "a b,c" gives a, b and c.
    auto isSpace = [&](char c) { return !StrictDelimiter && static_cast<unsigned char>(c) <= ' '; };
    while (i < n && isSpace(text[i]))
        ++i;
    while (i < n) {
        std::string item;
        if (text[i] == QuoteChar) {
            ++i;
            while (i < n) {
                if (text[i] == QuoteChar) {
                    // A doubled quote is one literal quote; a single one closes the item. If none
                    // closes it, the item runs to the end of the text.
                    if (i + 1 < n && text[i + 1] == QuoteChar) {
                        item += QuoteChar;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
            // anything up to the next delimiter belongs to the item
            while (i < n && text[i] != Delimiter && !isSpace(text[i]))
                item += text[i++];
        } else {
            while (i < n && text[i] != Delimiter && !isSpace(text[i]))
                item += text[i++];
        }
        Add(std::move(item));
        while (i < n && isSpace(text[i]))
            ++i;
        if (i < n && text[i] == Delimiter) {
            ++i;
            // A delimiter as the very last character announces one more, empty item, which the
            // loop would not reach: "a," gives "a" and an empty string.
            if (i == n)
                Add(std::string());
            while (i < n && isSpace(text[i]))
                ++i;
        }
    }
}

std::string TStringList::CommaText() const {
    TStringList copy;
    // Only the items are copied, so the caller's own delimiter and quote settings do not affect
    // the result.
    copy.items_ = items_;
    return copy.DelimitedText();
}

void TStringList::SetCommaText(std::string_view text) {
    char d = Delimiter, q = QuoteChar;
    bool strict = StrictDelimiter;
    // SetDelimitedText reads its settings from the members, so they are switched for the call and
    // put back afterwards.
    Delimiter = ',';
    QuoteChar = '"';
    StrictDelimiter = false;
    SetDelimitedText(text);
    Delimiter = d;
    QuoteChar = q;
    StrictDelimiter = strict;
}

std::string TStringList::Names(int i) const {
    const std::string& s = (*this)[i];
    size_t p = s.find(NameValueSeparator);
    return p == std::string::npos ? std::string() : s.substr(0, p);
}

std::string TStringList::ValueFromIndex(int i) const {
    const std::string& s = (*this)[i];
    size_t p = s.find(NameValueSeparator);
    // Splits at the first separator, so with an equals sign "a=b=c" has the value "b=c". An item
    // with no separator yields an empty string, as in Names.
    return p == std::string::npos ? std::string() : s.substr(p + 1);
}

int TStringList::IndexOfName(std::string_view name) const {
    // A linear scan even when sorted, because Find compares whole items and not just the part
    // before the separator.
    for (int i = 0; i < Count(); ++i) {
        const std::string& s = items_[static_cast<size_t>(i)];
        size_t p = s.find(NameValueSeparator);
        if (p != std::string::npos && CompareStrings(std::string_view(s).substr(0, p), name) == 0)
            return i;
    }
    return -1;
}

std::string TStringList::Values(std::string_view name) const {
    int i = IndexOfName(name);
    // A missing name and an empty value look the same to the caller; IndexOfName tells them apart.
    return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStringList::SetValue(std::string_view name, std::string_view value) {
    int i = IndexOfName(name);
    std::string line = std::string(name) + NameValueSeparator + std::string(value);
    // Setting an empty value deletes the line, or does nothing if the name is absent.
    if (value.empty()) {
        if (i >= 0)
            Delete(i);
    } else if (i < 0) {
        Add(line);
    } else if (sorted_) {
        // The new value may belong elsewhere in the order, so the line is taken out and placed
        // again by Add.
        Delete(i);
        Add(line);
    } else {
        items_[static_cast<size_t>(i)] = line;
    }
}

void TStringList::SetSorted(bool sorted) {
    // Sorts only on the change from unsorted to sorted. Duplicates already in the list stay,
    // whatever the duplicate rule.
    if (sorted && !sorted_) {
        sorted_ = false;
        Sort();
    }
    sorted_ = sorted;
}

void TStringList::Sort() {
    // Stable, so items that compare equal, such as "A" and "a" when case is ignored, keep their
    // relative order.
    std::stable_sort(items_.begin(), items_.end(),
                     [this](const std::string& a, const std::string& b) { return CompareStrings(a, b) < 0; });
}

void TStringList::LoadFromFile(const std::string& path, TTextEncoding enc) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw EFOpenError("Cannot open file \"" + path + "\"");
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A UTF-8 marker in the file overrides the encoding asked for, and is removed so that it does
    // not end up in the first item.
    if (data.size() >= 3 && data.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        data.erase(0, 3);
        enc = TTextEncoding::Utf8;
    }
    SetText(enc == TTextEncoding::Utf8 ? data : Win1252ToUtf8(data));
}

void TStringList::SaveToFile(const std::string& path, TTextEncoding enc) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw EFCreateError("Cannot create file \"" + path + "\"");
    std::string text = Text();
    if (enc == TTextEncoding::Win1252)
        text = Utf8ToWin1252(text);
    // No marker is written, so a file saved as UTF-8 must be loaded with that encoding named.
    out << text;
    if (!out.flush())
        throw EInOutError("Cannot write file \"" + path + "\"");
}
