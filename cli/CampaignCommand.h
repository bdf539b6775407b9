#pragma once

#include "LiveTest.h"

#include <QByteArray>
#include <QStringList>
#include <cstdio>

QByteArray CampaignUsage();

// The arguments after "campaign". `run` takes the settings already in
// UDataCenter (the program folder's, loaded by the caller) and `timing`.
int RunCampaign(const QStringList& args, const QString& defaultArchive, std::FILE* out,
                std::FILE* err, const LiveTiming& timing = LiveTiming());
