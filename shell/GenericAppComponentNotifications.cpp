/*
 * Creates a notification presenter once, anchored to the products button, and shows it on request.
 * Before each showing it refreshes the feed address from the user settings, the bundle identifier
 * and the anchor. For a new document it shows only when the presenter class says it is wanted.
 */
#include "GenericAppComponent.h"

#include "services/SxNotifications.h"
#include "services/SxOnlineAddresses.h"

void GenericAppComponent::buildNotificationPresenter()
{
    // A second call keeps the presenter already built.
    if (notificationPresenter != nullptr)
        return;

    notificationPresenter = new SxAdvertisementClass();
    addAndMakeVisible (notificationPresenter);
    notificationPresenter->setAnchor (productsButton);
}

void GenericAppComponent::showNotification()
{
    // Nothing is shown before the presenter exists, or in batch mode.
    if (notificationPresenter == nullptr || batchMode)
        return;

    if (auto* user = getUserSettings())
        notificationPresenter->setFeedAddress (user->getValue (SxOnlineAddresses::notificationFeedKey,
                                                               SxOnlineAddresses::defaultNotificationFeed));

    notificationPresenter->setApplicationIdentifier (getBundleIdentifier());
    notificationPresenter->setAnchor (productsButton);
    notificationPresenter->showNotifications();
}

void GenericAppComponent::showNotificationForNewDocument()
{
    // The presenter class decides from the user settings and batch mode whether a new document
    // shows notifications.
    if (SxAdvertisementClass::isWantedForNewDocument (getUserSettings(), batchMode))
        showNotification();
}
