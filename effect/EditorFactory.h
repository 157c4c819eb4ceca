#pragma once
// The seam where the effect meets its editor.
//
// The effect builds its editor object at construction, while the editor
// library is built on top of the effect library. The editor library breaks
// that cycle by installing a factory here (setPlugEditorFactory) before any
// effect is constructed. Without a factory, or when the factory answers null,
// the effect has no editor and every call it would send to one is skipped.
// The effect reaches a made editor through the iPlugEditor interface the
// editor mixes in (PlugBase::plugEditor).

class AEffEditor;
class Plug;

/// Builds the editor object of `effect` (not opened), or null when it cannot.
using PlugEditorFactory = AEffEditor* (*)(Plug* effect);

/// Installs the factory later effect constructions use (null: no editor).
void setPlugEditorFactory(PlugEditorFactory factory);
/// The installed factory, null when none.
PlugEditorFactory getPlugEditorFactory();
