// Stands in for the host library's plug-in views: a view has a rectangle and
// a visibility, draws itself on request, and a resource-less container builds
// its subviews from a text description through creators registered with the
// group. Leaves out the host's drawing: views are told to draw, nothing more.
#pragma once

#include "PlugInTypes.h"

#include <memory>
#include <vector>

class CPlugInView;

/// Makes a new view of a registered class; the library owns what it answers.
typedef CPlugInView* (*ViewCreatorProc)();

/// A host view.
class CPlugInView {
public:
    CPlugInView();
    virtual ~CPlugInView();

    /// Draws the part of the view inside rect (host coordinates).
    virtual void DrawRect(Rect* rect);

    void SetVisible(int visible) { mVisible = visible != 0; }
    bool IsVisible() const { return mVisible; }
    void SetRect(Rect rect) { mRect = rect; }
    Rect GetRect() const { return mRect; }
    /// The four-character ID the view was built with (0 when none).
    OSType GetViewID() const { return mViewID; }
    void SetViewID(OSType id) { mViewID = id; }

private:
    Rect mRect = {0, 0, 0, 0};
    bool mVisible = true;
    OSType mViewID = 0;
};

/// A view whose drawing the plug-in supplies.
class CCustomView : public CPlugInView {
public:
    CCustomView();
    ~CCustomView() override;
};

/// A container built without a resource: its subviews come from a text
/// description "!ClassName[('ABCD')]", each made by the creator registered
/// under ClassName. It owns and draws its subviews.
class CNoResourceView : public CPlugInView {
public:
    CNoResourceView();
    ~CNoResourceView() override;

    /// The container's size; its top-left corner is 0, 0.
    void SetSize(int32_t width, int32_t height);
    /// Builds one subview from description at left, top, right, bottom and
    /// answers it (owned by this container). Throws CDAEError for a malformed
    /// description or an unregistered class.
    CPlugInView* Build(const char* description, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       int32_t flags);

    /// Draws every visible subview.
    void DrawRect(Rect* rect) override;

    int32_t GetNumSubviews() const { return static_cast<int32_t>(mSubviews.size()); }
    CPlugInView* GetSubview(int32_t index) const;

private:
    std::vector<std::unique_ptr<CPlugInView>> mSubviews;
};
