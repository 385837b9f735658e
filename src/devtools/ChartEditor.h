// The beat-chart recorder and song analysis display.
#pragma once

void ChartEditorLoad();
void ChartEditorInit();
void ChartEditorUpdate();
void ChartEditorDraw();
void ChartEditorFree();
void ChartEditorUnload();
