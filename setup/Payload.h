#pragma once
// What SetUp carries: the files of an installation in the folder "files"
// of its payload folder (SetUp.payload beside the program), listed in the
// payload's "manifest" with the size and SHA-256 of each. The payload is
// checked whole on start; a damaged one is refused before anything is
// written. Widget-free.
//
// manifest, UTF-8, one record a line:
//   ledgerly-payload 1
//   version 3.96.4.2026
//   file <size> <sha256 hex> <path below files/>
//   end <number of file lines> <sha256 hex of every byte above this line>

#include <QList>
#include <QString>

#include "setup/MySetupUtils.h"

namespace setup {

struct PayloadFile {
  QString path;  // relative, "/"-separated
  qint64 size = 0;
  QByteArray sha256;  // hex, lower case
};

struct Payload {
  QString folder;  // the payload folder, ending in "/"
  VersionNumbers version;
  QList<PayloadFile> files;

  QString source(const QString& path) const { return folder + QStringLiteral("files/") + path; }
  bool carries(const QString& path) const;
};

// The payload beside the running program.
QString DefaultPayloadFolder();

// Reads folder's manifest and checks every file it lists against it. False,
// with error naming what is wrong, for a payload that cannot be used.
bool LoadPayload(const QString& folder, Payload* payload, QString* error);

// The refusal SetUp shows for a damaged payload.
QString DamagedPayloadMessage(const QString& error);

}  // namespace setup
