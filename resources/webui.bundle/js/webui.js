// Boot script of the web UI's pages: the screen asks it whether the page came
// up; until the full page application arrives it only picks the header image
// for the screen's density.
(function () {
  var dense = (window.devicePixelRatio || 1) > 1;
  window.webuiBooted = false;
  document.addEventListener('DOMContentLoaded', function () {
    var header = document.getElementById('header-image');
    if (header) header.src = dense ? 'hdr_udpi.png' : 'hdr_mdpi.png';
    var content = document.getElementById('content');
    if (content) content.textContent = '';
    window.webuiBooted = true;
  });
  window.webuiBoot = function () { return window.webuiBooted ? 'true' : 'false'; };
})();
