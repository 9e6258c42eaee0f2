#include "palette/win_paste.h"

#include "map/object_catalogue.h"

namespace mapedit {

void TWinPaste::Update(std::string_view paste) {
    // A code without an object (47..66) keeps the last picture, no longer animated.
    if (const TObjectKind* kind = FindObjectKindByText(paste)) {
        if (kind->PreviewSteps == 0) {
            PictureName = std::string(kind->PreviewBase);
        } else {
            PictureName = std::string(kind->PreviewBase) + std::to_string(PreviewFrame);
            ++PreviewFrame;
            if (PreviewFrame == kind->PreviewSteps) {
                PreviewFrame = 0;
            }
        }
    }
    Image = &m_pictures.Find(PictureName);
}

} // namespace mapedit
