// The host view class "NoUIView": a view whose drawing goes to the custom UI.
#pragma once

#include "CPlugInView.h"

class ITemplateCustomUI;

class CTemplateNoUIView : public CCustomView {
public:
    CTemplateNoUIView() = default;
    ~CTemplateNoUIView() override = default;

    /// Draws through the custom UI when one is set (host rectangle order
    /// top, left, bottom, right).
    void DrawRect(Rect* rect) override;
    virtual void SetCustomUI(ITemplateCustomUI* ui) { customUI = ui; }

private:
    ITemplateCustomUI* customUI = nullptr;
};

/// The view creator registered under "NoUIView".
CPlugInView* createNoUIView();
