#pragma once
// The browsing views the main window shows.
#include "views/BrowsingViews.h"
#include "views/CBrevanoTamsireView.h"
#include "views/CLeftView.h"
