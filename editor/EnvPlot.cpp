#include "editor/EnvPlot.h"

#include <cstring>

#include "editor_toolkit/CDIB.h"
#include "effect/Plug.h"

using namespace VSTGUI;

EnvPlot::EnvPlot(CControlListener* listener, const CRect& size, long tag, Plug* effect)
    : nControl(listener, size, tag), effect(effect)
{
}

bool EnvPlot::attached(CView* parent)
{
    // The toolkit refuses a second attach; the background is taken again
    // anyway, since the view may now sit over a different picture.
    CControl::attached(parent);
    copyBackgroundBehind(this, backgroundBuffer);
    return true;
}

void EnvPlot::draw(CDrawContext* context)
{
    if (!context)
        return;

    if (workBuffer->pixels && backgroundBuffer->pixels && height > 0)
        std::memcpy(workBuffer->pixels, backgroundBuffer->pixels, static_cast<size_t>(stride) * height);

    float history[Plug::kHistorySize];
    if (effect)
        effect->copyEnvelopeHistory(history);
    else
        std::memset(history, 0, sizeof history);

    const int64_t n = Plug::kHistorySize;
    for (int32_t a = 0; a < width; ++a)
    {
        // Column a covers [a n / width, (a + 1) n / width); when the view is
        // wider than the history the stretch is empty and its first entry
        // stands alone.
        const int64_t begin = a * n / width, end = (a + 1) * n / width;
        float m = history[begin];
        for (int64_t i = begin + 1; i < end; ++i)
            if (history[i] > m)
                m = history[i];
        const float x = static_cast<float>(a) + 0.5f;
        drawLineAA(workBuffer, x, static_cast<float>(height) * (1.0f - m), x, static_cast<float>(height),
                   1.0f, 12, 40, 61, 1.0f);
    }

    workBuffer->draw(context, size, CPoint(0, 0));
    setDirty(false);
}

bool EnvPlot::isTypeOf(const char* className) const
{
    if (std::strcmp(className, "EnvPlot") == 0)
        return true;
    return nControl::isTypeOf(className);
}

CView* EnvPlot::newCopy() const
{
    return new EnvPlot(listener, size, tag, effect);
}
