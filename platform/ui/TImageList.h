#pragma once

#include <QPixmap>

#include <vector>

// Pictures of one size, chosen by number.
class TImageList {
public:
    int Count() const { return static_cast<int>(images_.size()); }
    void Add(const QPixmap& p) { images_.push_back(p); }
    void Clear() { images_.clear(); }
    // Puts a picture at a number, growing the list with empty pictures up to it.
    void Set(int index, const QPixmap& p);
    // An empty picture when the number is out of range.
    QPixmap GetBitmap(int index) const;

private:
    std::vector<QPixmap> images_;
};
