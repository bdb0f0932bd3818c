// Resource ids of the login and add-user dialogs and of the texts they show.
#pragma once

#define IDD_LOGIN 148
#define IDD_ADD_USER 149

#define IDC_USER_LOGIN 1277
#define IDC_USER_PASSWORD 1278
#define IDC_USER_CONFIRM 1282
#define IDC_USER_OPERATOR 1284
#define IDC_USER_ENGINEER 1285

#define IDS_PASSWORD_CAPTION 5
#define IDS_PASSWORD_WRONG 100
#define IDS_LOGIN_REFUSED 409
