#pragma once
// The store behind the StoreKit classes: there is no store service on this
// platform, so the catalogue is a property list of the bundle,
// "InAppProducts.plist":
//
//   PaymentsEnabled  bool (missing: YES)
//   Products         array of dictionaries: ProductIdentifier, LocalizedTitle,
//                    LocalizedDescription, Price (a decimal string or a
//                    number), PriceLocale ("en_US@currency=USD"), Consumable
//                    (bool, missing: NO)
//
// A catalogue that is missing or cannot be read makes the store unreachable:
// product requests and payments fail as a store that cannot be connected to
// does. A product entry without identifier or with a price that is not a
// number is left out (logged).
//
// Every payment succeeds unless a test scripts another outcome for its
// product. Purchases are recorded under Library/StoreKit so that a restore can
// list the non-consumable products bought before; tests may script the restore
// list or a restore failure. Main thread only.
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSArray.h"
#include "Foundation/NSError.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "StoreKit/SKPaymentTransaction.h"

class SKProduct;

class SKStore : public NSObject {
    NS_CLASS(SKStore, NSObject)

    static SKStore* defaultStore();

    struct Product {
        std::string identifier, title, description, priceLocale;
        Ref<NSNumber> price;
        bool consumable = false;
    };

    // The catalogue, read on first use after each change of the main bundle
    // or of the configuration path.
    bool isReachable();
    bool paymentsEnabled();
    const std::vector<Product>& products();
    const Product* productWithIdentifier(const std::string& identifier);
    // A new SKProduct (autoreleased) of a catalogue entry.
    static SKProduct* makeProduct(const Product& product);
    // The catalogue from another file ("" returns to the bundle's).
    void setConfigurationPath(const std::string& path);

    // --- outcomes, scripted by tests --------------------------------------
    struct Outcome {
        int state = SKPaymentTransactionStatePurchased;  // purchased, failed or purchasing
        long code = 0;
        std::string description;

        static Outcome purchased() { return {}; }
        static Outcome failed(long code, const std::string& description) {
            return {SKPaymentTransactionStateFailed, code, description};
        }
        // What every payment meets while the store cannot be reached.
        static Outcome unreachable() { return failed(SKErrorUnknown, "Cannot connect to the store."); }
        static Outcome cancelled() {
            return {SKPaymentTransactionStateFailed, SKErrorPaymentCancelled, "The payment was cancelled."};
        }
        // The payment never settles in this run (it does at the next launch).
        static Outcome purchasing() { return {SKPaymentTransactionStatePurchasing, 0, ""}; }
    };
    void setOutcomeForProduct(const std::string& identifier, const Outcome& outcome);
    Outcome outcomeForProduct(const std::string& identifier) const;
    // Product requests fail with this error while it is set (nullptr clears).
    void setProductsRequestError(NSError* error) { productsRequestError_ = error; }
    NSError* productsRequestError() const { return productsRequestError_.get(); }
    // Restores fail with this error while it is set (nullptr clears).
    void setRestoreError(NSError* error) { restoreError_ = error; }
    NSError* restoreError() const { return restoreError_.get(); }
    // What a restore lists; without a script, the non-consumable products of
    // the purchase record, once each, in the order first bought.
    void setRestorableProducts(std::optional<std::vector<std::string>> identifiers) {
        restorable_ = std::move(identifiers);
    }
    // Identifier and original transaction identifier of each product to restore.
    std::vector<std::pair<std::string, std::string>> restorableProducts();
    // Forgets every script (outcomes, errors, restore list) and the configuration path.
    void resetScript();

    // --- records --------------------------------------------------------------
    // Library/StoreKit.
    static std::string storeDirectory();
    // Adds a purchase to Library/StoreKit/purchases.plist unless its transaction
    // is there already; false when the file cannot be written (logged).
    bool recordPurchase(const std::string& productIdentifier, const std::string& transactionIdentifier);
    // The purchase records (dictionaries of productIdentifier and
    // transactionIdentifier), oldest first. A damaged file is moved aside as
    // "purchases.plist.corrupt" and the records still readable in it are kept.
    NSArray* purchases();
    // A new transaction identifier, unique across launches.
    std::string nextTransactionIdentifier();
    // An error of the store's domain (autoreleased).
    static NSError* error(long code, const std::string& description);
    // What requests, payments and restores fail with while the store is unreachable.
    static NSError* unreachableError();

private:
    void load();

    std::string configurationPath_;
    std::string loadedPath_;
    bool loaded_ = false;
    std::string unreachable_;
    bool paymentsEnabled_ = true;
    std::vector<Product> products_;
    std::vector<std::pair<std::string, Outcome>> outcomes_;
    Ref<NSError> productsRequestError_;
    Ref<NSError> restoreError_;
    std::optional<std::vector<std::string>> restorable_;
    unsigned serial_ = 0;
};
