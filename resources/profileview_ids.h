// Resource ids of the profile window's picture, children and dialogs.
#pragma once

#define IDS_AIR_HA 81
#define IDS_AIR_MA 82
#define IDS_AIR_LA 83
#define IDS_ZONE_ELAPSED 87
#define IDS_ZONE_REMAINING 88
#define IDS_PROFILE_ELAPSED 89
#define IDS_PROFILE_REMAINING 111
#define IDS_TABLE_CURRENT 112
#define IDS_NO_CURVE_TO_CUT 120
#define IDS_COOLING_TARGET 130
#define IDS_STYLE_SOLID 132
#define IDS_STYLE_DASH 134
#define IDS_STYLE_DOT 135
#define IDS_STYLE_DASH_DOT 136
#define IDS_STYLE_DASH_DOT_DOT 137
#define IDS_SECONDS 138
#define IDS_DURATION 139
#define IDS_STARTED 140
#define IDS_TABLE_BOTH 182
#define IDS_TABLE_GRADIENT 235
#define IDS_TABLE_TEMPERATURE 236
#define IDS_AIR_LN 247
#define IDS_AIR_MN 248
#define IDS_AIR_HN 249
#define IDS_HEADER_PREHEATER 371
#define IDS_PREHEATER_SMALL 372
#define IDS_PREHEATER_LARGE 373
#define IDS_AIR_FA 411
#define IDS_PREHEATER_S 415
#define IDS_PREHEATER_L 416
#define IDS_PREHEATER_B 417

// The header block's labels, shared with the process printout (English where not loaded).
#define IDS_HEADER_PROCESS_TYPE 42
#define IDS_HEADER_NOZZLE_PN 46
#define IDS_HEADER_CUP_PN 113
#define IDS_HEADER_CHIP_PACKAGE 148
#define IDS_HEADER_COMPONENT_REF 149
#define IDS_HEADER_PCB_DESC 150
#define IDS_HEADER_REMOVAL 151
#define IDS_HEADER_PLACEMENT 152
#define IDS_HEADER_PROCESS_FILE 155

#define IDD_CURVE_OPTIONS 114
#define IDD_CUT_COPY_CURVE 116
#define IDD_LINE_OPTIONS 126
#define IDD_PROFILE_SETTINGS 146

#define IDC_PV_APPLY 3
#define IDC_PV_CURVE 1026
#define IDC_PV_STYLE 1028
#define IDC_PV_VISIBLE 1034
#define IDC_PV_NAME 1035
#define IDC_PV_WIDTH 1038
#define IDC_PV_SELECT 1039
#define IDC_PV_WIDTH_TEXT 1044
#define IDC_PV_SAMPLE 1045
#define IDC_PV_SWATCH 1047
#define IDC_PV_LINE 1069
// Profile Settings: the first field of each row; the head and preheat rows are listed in code.
#define IDC_PS_AIR_FIRST 1248
#define IDC_PS_TIME_FIRST 1268
