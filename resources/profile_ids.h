// Resource ids of the profile window.
#pragma once

#define IDS_LINE_TIME 114
#define IDS_CURVE_CAPTION 121
#define IDS_NO_CURVE_SLOT 122
#define IDS_NOTHING_TO_PASTE 123
#define IDS_LINE_TEMP 246
