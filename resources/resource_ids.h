// Numbers of the program's resources, shared by the code and the resource scripts (the
// language libraries carry the same numbers).
#pragma once

// Error reporter: closing notice and its caption.
#define IDS_PROGRAM_WILL_CLOSE      53
#define IDS_PROGRAM_CLOSING         238

// Error reporter: one title a category (0 to 9, then 10), and the two advice lines.
#define IDS_ERR_UNKNOWN             170
#define IDS_ERR_CRITICAL            171
#define IDS_ERR_COMMUNICATIONS      172
#define IDS_ERR_HARDWARE            173
#define IDS_ERR_VACUUM_LEAKAGE      174
#define IDS_ERR_STEPPER             175
#define IDS_ERR_CAMERA              176
#define IDS_ERR_PRINTER             177
#define IDS_ERR_FILE                178
#define IDS_ERR_SYSTEM              179
#define IDS_ERR_LOOP_PARAMETER      331
#define IDS_ADVICE_SUPPORT          180
#define IDS_ADVICE_TROUBLESHOOTING  181

// Start-up temperature check and curve names
#define IDS_ERROR_CAPTION           12
#define IDS_SWITCH_OFF              332
#define IDS_CURVE_TC                115
#define IDS_CURVE_USER              116
#define IDS_CURVE_TOP_HEAT          125
#define IDS_CURVE_BOTTOM_HEAT       129
