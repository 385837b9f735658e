#include "devtools/ChartEditor.h"

void ChartEditorLoad() {}
void ChartEditorInit() {}
void ChartEditorUpdate() {}
void ChartEditorDraw() {}
void ChartEditorFree() {}
void ChartEditorUnload() {}
