/*
 * Implements views and a container that builds its children from short text descriptions. Building
 * parses the description, looks up a creator by class name in the plug-in group, makes the view,
 * and then stores it with its ID and rectangle. The container owns its children and passes draw
 * requests on to the visible ones.
 */
#include "CPlugInView.h"

#include "CDAEError.h"
#include "CProcessGroup.h"
#include "PlugInEntry.h"

#include <cstring>
#include <string>

CPlugInView::CPlugInView() = default;
CPlugInView::~CPlugInView() = default;

void CPlugInView::DrawRect(Rect*) {}

CCustomView::CCustomView() = default;
CCustomView::~CCustomView() = default;

CNoResourceView::CNoResourceView() = default;
CNoResourceView::~CNoResourceView() = default;

void CNoResourceView::SetSize(int32_t width, int32_t height)
{
    Rect r = GetRect();
    // The top-left corner stays put and only the bottom and right edges move.
    r.bottom = static_cast<int16_t>(r.top + height);
    r.right = static_cast<int16_t>(r.left + width);
    SetRect(r);
}

namespace {

// Parses "!ClassName[('ABCD')]" (the bracketed ID is optional) into the class
// name and the ID. False for anything else.
bool parseDescription(const char* description, std::string& className, OSType& id)
{
    if (!description || description[0] != '!')
        return false;
    const char* p = description + 1;
    const char* nameEnd = p;
    // The name ends at the first '[' or at the end of the text, so "!" alone gives an empty name
    // and is refused.
    while (*nameEnd && *nameEnd != '[')
        ++nameEnd;
    className.assign(p, nameEnd);
    if (className.empty())
        return false;
    id = 0;
    if (!*nameEnd)
        return true;
    // "[('ABCD')]": exactly four characters between the quotes.
    if (std::strncmp(nameEnd, "[('", 3) != 0)
        return false;
    const char* code = nameEnd + 3;
    // Proves that four characters exist before code + 4 is read; a shorter text would otherwise be
    // read past its end.
    for (int i = 0; i < 4; ++i)
        if (!code[i])
            return false;
    if (std::strcmp(code + 4, "')]") != 0)
        return false;
    // The first character lands in the highest byte, so 'ABCD' gives 0x41424344. The unsigned cast
    // keeps characters above 127 from sign-extending over the bytes already packed.
    for (int i = 0; i < 4; ++i)
        id = (id << 8) | static_cast<unsigned char>(code[i]);
    return true;
}

} // namespace

CPlugInView* CNoResourceView::Build(const char* description, int32_t left, int32_t top, int32_t right,
                                    int32_t bottom, int32_t)
{
    std::string className;
    OSType id = 0;
    if (!parseDescription(description, className, id))
        throw CDAEError(kErrInvalidArgument);
    CProcessGroup* group = GetPlugInGroup();
    // Having no group is treated the same as an unregistered class.
    ViewCreatorProc creator = group ? group->FindViewCreator(className.c_str()) : nullptr;
    if (!creator)
        throw CDAEError(kErrUnsupported);
    CPlugInView* view = creator();
    if (!view)
        throw CDAEError(kErrOutOfMemory);
    // The container owns the view from here on; the returned pointer is borrowed and valid only
    // while the container lives.
    mSubviews.emplace_back(view);
    view->SetViewID(id);
    // Rect takes top, left, bottom, right, unlike this method's parameter order.
    view->SetRect(Rect{static_cast<int16_t>(top), static_cast<int16_t>(left), static_cast<int16_t>(bottom),
                       static_cast<int16_t>(right)});
    return view;
}

void CNoResourceView::DrawRect(Rect* rect)
{
    // Children draw in the order they were built, so later ones paint over earlier ones. Each gets
    // the same rect, not one cut to its own bounds.
    for (auto& view : mSubviews)
        if (view->IsVisible())
            view->DrawRect(rect);
}

CPlugInView* CNoResourceView::GetSubview(int32_t index) const
{
    if (index < 0 || index >= GetNumSubviews())
        return nullptr;
    return mSubviews[static_cast<size_t>(index)].get();
}
