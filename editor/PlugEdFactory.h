#pragma once
// How the module gives its effects their editor: the effect builds its
// editor through the factory installed here (effect/EditorFactory.h). The
// module installs it once, while it loads.

/// Makes every effect constructed from now on build a PlugEd as its editor.
void installPlugEditorFactory();
