/*
 * Bounds-checks picture access by index: a read outside the list gives a null pixmap, a write at a
 * negative index is dropped.
 */
#include "platform/ui/TImageList.h"

QPixmap TImageList::GetBitmap(int index) const {
    return index >= 0 && index < Count() ? images_[static_cast<size_t>(index)] : QPixmap();
}

void TImageList::Set(int index, const QPixmap& p) {
    if (index < 0)
        return;
    // Setting index 5 in a list of 2 makes it 6 long, with 2 to 4 null.
    if (index >= Count())
        images_.resize(static_cast<size_t>(index) + 1);
    images_[static_cast<size_t>(index)] = p;
}
