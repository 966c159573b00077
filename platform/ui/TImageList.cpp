#include "platform/ui/TImageList.h"

QPixmap TImageList::GetBitmap(int index) const {
    return index >= 0 && index < Count() ? images_[static_cast<size_t>(index)] : QPixmap();
}
