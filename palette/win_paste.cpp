#include "palette/win_paste.h"

#include "map/object_catalogue.h"

namespace mapedit {

void TWinPaste::Advance(int) {
    // A code without an object (47..66) keeps the last picture, no longer animated.
    if (const TObjectKind* kind = FindObjectKindByText(m_paste())) {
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
