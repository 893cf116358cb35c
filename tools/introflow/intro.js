// The native side opens addresses through OF.navigateToUrl and tells the
// bootstrap's result through onBootstrap; both are kept in OF.received so
// that what arrived can be read back.
var OF = {
  received: { navigated: [], bootstrap: [] },
  // Set once an address is being opened: a bridge call now would replace
  // that navigation (the engine keeps only the last one a script asks for).
  leaving: false,
  navigateToUrl: function (url) {
    OF.received.navigated.push(url);
    OF.leaving = true;
    window.location.href = url;
  }
};

function onBootstrap(result) {
  OF.received.bootstrap.push(result);
  var shown = document.getElementById('result');
  if (!shown) return;
  shown.textContent = result.newAccount ? 'Your new player is ready.' : 'Welcome back!';
  shown.style.display = 'block';
}

// The page is drawn: the client shows it (until then its loading view
// stands). Told once the load has ended, when the engine takes new addresses;
// not told by a page already on its way to another address.
window.addEventListener('load', function () {
  setTimeout(function () {
    if (!OF.leaving) window.location.href = 'vuzovedev://action/domLoaded';
  }, 0);
});
