// The native side opens addresses through OF.navigateToUrl and tells the
// bootstrap's result through onBootstrap; both are kept in OF.received so
// that what arrived can be read back.
var OF = {
  received: { navigated: [], bootstrap: [] },
  navigateToUrl: function (url) {
    OF.received.navigated.push(url);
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
