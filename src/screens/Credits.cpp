#include "screens/Credits.h"

void CreditsLoad() {}
void CreditsInit() {}
void CreditsUpdate() {}
void CreditsDraw() {}
void CreditsFree() {}
void CreditsUnload() {}
