// The interface of the object that hosts the effect's editor window inside
// the host's window. The process and the host view reach the editor only
// through it.
#pragma once

#include <cstdint>

class ITemplateProcess;

class ITemplateCustomUI {
public:
    explicit ITemplateCustomUI(ITemplateProcess* owner) : process(owner) {}
    virtual ~ITemplateCustomUI() = default;
    virtual bool RegisterWindowClass() = 0;
    virtual bool Open(void* parentWindow, int32_t top) = 0;
    virtual bool Close() = 0;
    virtual int32_t UpdateControlGraphic(int32_t index, int32_t value) = 0;
    virtual void Idle() = 0;
    virtual void Draw(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual void GetRect(int16_t* left, int16_t* top, int16_t* right, int16_t* bottom) = 0;
    virtual void HandleEvent(int32_t a, int32_t b, int32_t c, int32_t d) = 0;
    virtual void HighlightControl(int32_t index, int16_t on, int16_t colour) = 0;
    virtual void GetControlIndexAtPoint(int32_t x, int32_t y, int32_t* index) = 0;

protected:
    ITemplateProcess* process;
};
