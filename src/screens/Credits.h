// The credits page: the studio's people in two columns over the Credits line's highlight and
// footer, the menu music; Enter returns to the main menu.
#pragma once

void CreditsLoad();
void CreditsInit();
void CreditsUpdate();
void CreditsDraw();
void CreditsFree();
void CreditsUnload();

void CreditsCreateFonts();  // frees, remakes for the client size, records it
