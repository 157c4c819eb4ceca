/*
 * Relays host redraws to a custom UI attached after creation.
 */
#include "host_adapter/TemplateNoUIView.h"

#include "host_adapter/TemplateCustomUI.h"

void CTemplateNoUIView::DrawRect(Rect* rect)
{
    // Draw takes left before top, unlike Rect.
    if (customUI && rect)
        customUI->Draw(rect->left, rect->top, rect->right, rect->bottom);
}

CPlugInView* createNoUIView()
{
    return new CTemplateNoUIView();
}
