// The table that tells the state manager which module runs each of the fifteen states.
#pragma once

void GameStatesRegisterAll();
