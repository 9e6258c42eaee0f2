#pragma once
#include "sprites/sprite.h"

#include <string>
#include <string_view>

namespace mapedit {

// The preview of the chosen object: its picture, stepping through its series one picture per
// tick for animated objects.
class TWinPaste : public TImageSprite {
public:
    explicit TWinPaste(const TPictureList& pictures) : m_pictures(pictures) {}

    int PreviewFrame = 0;
    std::string PictureName;

    // The tick's update: shows the next picture of the object whose code is `paste` (decimal
    // text, as the palette sets it).
    void Update(std::string_view paste);

private:
    const TPictureList& m_pictures;
};

} // namespace mapedit
