# Turns the bundle's compact data files into XML property lists.
#   awk -v kind=flat -f toplist.awk FILE   lines "key value": a flat dictionary
#   awk -v kind=menu -f toplist.awk FILE   a menu description file, lines:
#       scene NAME
#       layer NAME [key=value ...]
#       TYPE NAME [key=value ...]       an element; a value with blanks is quoted
# Whole numbers (decimal or 0x hex) become <integer>, other numbers <real>, the rest <string>.
function esc(s) { gsub(/&/, "\\&amp;", s); gsub(/</, "\\&lt;", s); gsub(/>/, "\\&gt;", s); return s }
function hex(v,    i, n) {
  n = 0
  for (i = 3; i <= length(v); i++) n = n * 16 + index("0123456789abcdef", tolower(substr(v, i, 1))) - 1
  return n
}
function value(v, ind) {
  if (v ~ /^-?[0-9]+$/) return ind "<integer>" v "</integer>"
  if (v ~ /^0x[0-9A-Fa-f]+$/) return ind "<integer>" hex(v) "</integer>"
  if (v ~ /^-?[0-9]*\.[0-9]+$/) return ind "<real>" v "</real>"
  return ind "<string>" esc(v) "</string>"
}
function pair(k, v, ind) { print ind "<key>" esc(k) "</key>"; print value(v, ind) }
# The key=value pairs of the rest of the line, in order, into keys[] and vals[]; returns the count.
function pairs(text,    n, m, k, v) {
  n = 0
  while (match(text, /[A-Za-z][A-Za-z.]*=("[^"]*"|[^ \t]+)/)) {
    m = substr(text, RSTART, RLENGTH)
    k = substr(m, 1, index(m, "=") - 1)
    v = substr(m, index(m, "=") + 1)
    if (v ~ /^".*"$/) v = substr(v, 2, length(v) - 2)
    keys[++n] = k; vals[n] = v
    text = substr(text, RSTART + RLENGTH)
  }
  return n
}
function closeLayer() { if (inLayer) { print "\t\t\t\t\t\t</array>"; print "\t\t\t\t\t</dict>"; inLayer = 0 } }
function closeScene() { closeLayer(); if (inScene) { print "\t\t\t\t</array>"; print "\t\t\t</dict>"; inScene = 0 } }
BEGIN {
  print "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
  print "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"
  print "<plist version=\"1.0\">"
  print "<dict>"
  if (kind == "menu") { print "\t<key>children</key>"; print "\t<dict>"; print "\t\t<key>children</key>"; print "\t\t<array>" }
}
/^[ \t]*(#|$)/ { next }
kind == "flat" {
  k = $1; v = $0; sub(/^[ \t]*[^ \t]+[ \t]+/, "", v); sub(/[ \t]+$/, "", v)
  pair(k, v, "\t")
  next
}
kind == "menu" && $1 == "scene" {
  closeScene()
  print "\t\t\t<dict>"; pair("Name", $2, "\t\t\t\t"); print "\t\t\t\t<key>children</key>"; print "\t\t\t\t<array>"
  inScene = 1
  next
}
kind == "menu" && $1 == "layer" {
  closeLayer()
  print "\t\t\t\t\t<dict>"; pair("Name", $2, "\t\t\t\t\t\t")
  rest = $0; sub(/^[ \t]*layer[ \t]+[^ \t]+/, "", rest)
  n = pairs(rest); for (i = 1; i <= n; i++) pair(keys[i], vals[i], "\t\t\t\t\t\t")
  print "\t\t\t\t\t\t<key>children</key>"; print "\t\t\t\t\t\t<array>"
  inLayer = 1
  next
}
kind == "menu" {
  print "\t\t\t\t\t\t\t<dict>"
  pair("Type", $1, "\t\t\t\t\t\t\t\t"); pair("Name", $2, "\t\t\t\t\t\t\t\t")
  rest = $0; sub(/^[ \t]*[^ \t]+[ \t]+[^ \t]+/, "", rest)
  n = pairs(rest); for (i = 1; i <= n; i++) pair(keys[i], vals[i], "\t\t\t\t\t\t\t\t")
  print "\t\t\t\t\t\t\t</dict>"
  next
}
END {
  if (kind == "menu") { closeScene(); print "\t\t</array>"; print "\t</dict>" }
  print "</dict>"
  print "</plist>"
}
