#pragma once

// The client side of an upload over a running stand-in: the service client with the fixture's
// token, the queue database, a notifier that keeps every notice, the upload service and a
// project repository, as the upload and gallery tests need them.

#include "UploadServiceFixture.h"
#include "UploadTestSupport.h"
#include "data/api/ApiClient.h"
#include "data/projects/ApiProjectProvider.h"
#include "data/projects/ProjectRepository.h"
#include "services/uploads/DbController.h"
#include "services/uploads/GalleryUploadService.h"

#include <QDir>

#include <chrono>
#include <memory>

namespace pivra::test {

struct UploadStack
{
    std::unique_ptr<FixedTokenSource> tokens;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<DbController> db;
    std::unique_ptr<RecordingNotifier> notifier;
    std::unique_ptr<GalleryUploadService> service;
    std::unique_ptr<ProjectRepository> repository;

    // Builds everything over `fixture`, keeping the database and the down-scaled copies in
    // `folder`; false when the database does not open.
    bool build(const UploadServiceFixture &fixture, const QString &folder)
    {
        using namespace std::chrono_literals;
        tokens = std::make_unique<FixedTokenSource>(fixture.access);
        client = std::make_unique<ApiClient>(fixture.service.baseUrl());
        client->setTokenSource(tokens.get());
        db = std::make_unique<DbController>(QDir(folder).filePath(QStringLiteral("queue")));
        if (!db->initDatabase())
            return false;
        notifier = std::make_unique<RecordingNotifier>();
        service = std::make_unique<GalleryUploadService>(
            std::make_unique<ProjectRepository>(std::make_unique<ApiProjectProvider>(client.get())),
            db.get(), notifier.get());
        service->setFinishPause(20ms);
        service->setWorkingFolder(QDir(folder).filePath(QStringLiteral("copies")));
        repository =
            std::make_unique<ProjectRepository>(std::make_unique<ApiProjectProvider>(client.get()));
        return true;
    }
};

} // namespace pivra::test
