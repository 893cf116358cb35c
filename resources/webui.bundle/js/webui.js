// The web UI's page application. The client boots it with a picture of the
// environment (OF.init.clientBoot), then asks it for its first page
// (OF.push). A page is a JSON template the client fetches through its cache
// (OF.push.ready); the application draws it and tells the client what it
// shows. It calls the client by loading "vuzovedev://action/NAME?<JSON>";
// calls made while one is on its way wait in a queue that the client pulls.
// Everything the client hands over is kept in OF.received, so that it can
// be read back. Server data is drawn as text, never as markup.
(function () {
  'use strict';
  var OF = window.OF = {};
  var received = OF.received = {
    boot: [], pushed: [], ready: [], completed: [], orientation: [], navigated: [], barTaps: 0, settings: []
  };

  // --- calls to the client ---------------------------------------------------
  var queue = [];
  var inFlight = false;
  var sentAt = 0;
  OF.action = {
    url: function (name, options) {
      return 'vuzovedev://action/' + name +
        (options === undefined ? '' : '?' + encodeURIComponent(JSON.stringify(options)));
    },
    send: function (name, options) {
      var url = OF.action.url(name, options);
      // A call the client never answered (refused) does not stop later ones.
      if (inFlight && Date.now() - sentAt < 2000) { queue.push(url); return; }
      inFlight = true;
      sentAt = Date.now();
      window.location.href = url;
    },
    sendController: {
      pull: function () {
        if (queue.length) return queue.shift();
        inFlight = false;
        return '';
      }
    }
  };

  // --- boot ------------------------------------------------------------------
  OF.env = null;
  OF.flags = { globalBarButton: '' };
  OF.init = {
    isLoaded: false,
    clientBoot: function (env) {
      received.boot.push(env);
      OF.env = env;
      OF.init.isLoaded = true;
      OF.setOrientation(env && env.orientation ? env.orientation : 'landscape');
      return true;
    }
  };
  OF.setOrientation = function (orientation) {
    received.orientation.push(orientation);
    document.documentElement.className = orientation === 'portrait' ? 'portrait' : 'landscape';
  };

  // --- pages -----------------------------------------------------------------
  OF.pages = [];
  OF.page = {};
  var entering = null;

  OF.push = function (path, title) {
    received.pushed.push(path);
    entering = path;
    OF.action.send('startLoading', { title: title || '', path: path });
  };
  OF.push.ready = function (template) {
    received.ready.push(template);
    if (!template || typeof template !== 'object') return;
    var page = { path: entering || '', template: template };
    entering = null;
    OF.pages.push(page);
    show(page);
  };
  OF.pages.replace = function (path) {
    OF.pages.length = 0;
    OF.push(path);
  };
  OF.goBack = function () {
    if (OF.pages.length < 2) return;
    OF.pages.pop();
    OF.action.send('back', { root: false });
    show(OF.pages[OF.pages.length - 1]);
  };
  OF.navigateToUrl = function (url) {
    received.navigated.push(url);
    window.location.href = url;
  };
  OF.tappedBarButton = function () {
    received.barTaps += 1;
    if (OF.page.barButtonTouch) OF.page.barButtonTouch();
  };

  // --- server requests -------------------------------------------------------
  var waiting = {};
  var nextRequest = 1;
  OF.api = {
    request: function (path, method, params, done) {
      var id = 'r' + (nextRequest++);
      waiting[id] = done;
      OF.action.send('apiRequest', { path: path, method: method, params: params || {}, request_id: id });
      return id;
    },
    completeRequest: function (id, status, body) {
      received.completed.push({ id: id, status: status, body: body });
      var done = waiting[id];
      delete waiting[id];
      if (done) done(body, status);
    }
  };

  // --- drawing ---------------------------------------------------------------
  function element(tag, className, text) {
    var e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined && text !== null) e.textContent = String(text);
    return e;
  }

  function show(page) {
    var t = page.template;
    var root = document.getElementById('page');
    root.textContent = '';
    OF.page = { path: page.path };
    if (t.intro) root.appendChild(element('p', 'intro', t.intro));
    var draw = drawers[t.type] || drawers.home;
    draw(root, t);
    OF.action.send('contentLoaded', { title: t.title || '' });
  }

  function row(label, detail) {
    var r = element('div', 'row');
    r.appendChild(element('span', 'label', label));
    if (detail !== undefined && detail !== null && detail !== '') r.appendChild(element('span', 'detail', detail));
    return r;
  }

  var drawers = {
    home: function (root, t) {
      if (OF.env && OF.env.user && OF.env.user.name) root.appendChild(element('h1', '', 'Hello, ' + OF.env.user.name));
      var list = element('div', 'list');
      (t.links || []).forEach(function (link) {
        var r = row(link.label, link.detail);
        r.className += ' link';
        r.addEventListener('click', function () { OF.push(link.path, link.label); });
        list.appendChild(r);
      });
      root.appendChild(list);
    },
    list: function (root, t) {
      var list = element('div', 'list');
      list.appendChild(element('div', 'row notice', 'Loading\u2026'));
      root.appendChild(list);
      var source = t.source || {};
      OF.api.request(source.path, source.method || 'GET', source.params, function (body) {
        list.textContent = '';
        var items = (body && body[source.items]) || [];
        if (!items.length) list.appendChild(element('div', 'row notice', t.empty || 'Nothing here yet.'));
        items.forEach(function (item) {
          list.appendChild(row(item[source.label], item[source.detail]));
        });
      });
    },
    settings: function (root, t) {
      var list = element('div', 'list');
      root.appendChild(list);
      (t.settings || []).forEach(function (setting) {
        var r = row(setting.label);
        var mark = element('span', 'switch off', 'OFF');
        r.appendChild(mark);
        var on = false;
        var paint = function () { mark.className = 'switch ' + (on ? 'on' : 'off'); mark.textContent = on ? 'ON' : 'OFF'; };
        OF.settings.callbacks[setting.key] = function (value) {
          received.settings.push({ key: setting.key, value: value });
          on = value === true;
          paint();
        };
        r.addEventListener('click', function () {
          on = !on;
          paint();
          OF.action.send('writeSetting', { key: setting.key, value: JSON.stringify(on) });
        });
        list.appendChild(r);
        OF.action.send('readSetting', { key: setting.key, callback: 'OF.settings.callbacks.' + setting.key });
      });
    }
  };
  OF.settings = { callbacks: {} };
})();
