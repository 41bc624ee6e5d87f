#pragma once

#include <QLoggingCategory>

// One category per layer; diagnostic lines go here, never to stdout directly.
Q_DECLARE_LOGGING_CATEGORY(lcApp)      // pivra.app      start-up, error scope
Q_DECLARE_LOGGING_CATEGORY(lcNav)      // pivra.nav      routes and the navigator observer
Q_DECLARE_LOGGING_CATEGORY(lcRegistry) // pivra.registry the service registry
Q_DECLARE_LOGGING_CATEGORY(lcApi)      // pivra.api      requests, replies, tokens (masked)
Q_DECLARE_LOGGING_CATEGORY(lcStorage)  // pivra.storage  key-value store, keychain
Q_DECLARE_LOGGING_CATEGORY(lcDb)       // pivra.db       the local upload-queue database
Q_DECLARE_LOGGING_CATEGORY(lcUpload)   // pivra.upload   uploads and image preparation
Q_DECLARE_LOGGING_CATEGORY(lcTransfer) // pivra.transfer copies and downloads
Q_DECLARE_LOGGING_CATEGORY(lcNet)      // pivra.net      connectivity
Q_DECLARE_LOGGING_CATEGORY(lcUi)       // pivra.ui       screens and controllers
