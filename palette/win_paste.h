#pragma once
#include "sprites/sprite.h"

#include <functional>
#include <string>
#include <string_view>

namespace mapedit {

// The preview of the chosen object: its picture, stepping through its series one picture per
// tick for animated objects.
class TWinPaste : public TImageSprite {
public:
    // `paste` reads the code chosen for placing, as decimal text.
    TWinPaste(std::function<std::string_view()> paste, const TPictureList& pictures)
        : m_paste(std::move(paste)), m_pictures(pictures) {}

    int PreviewFrame = 0;
    std::string PictureName;

    void Advance(int moveCount) override;

private:
    std::function<std::string_view()> m_paste;
    const TPictureList& m_pictures;
};

} // namespace mapedit
