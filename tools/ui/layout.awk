# Compiles a compact layout source (tools/ui/NAME.txt) into the layout file the
# view layer loads (NAME.nib, an XML property list). See tools/ui/README.md.
#   awk -f layout.awk NAME.txt > NAME.nib
# Stops with a message naming the file and line on anything it cannot read.
function esc(s) { gsub(/&/, "\\&amp;", s); gsub(/</, "\\&lt;", s); gsub(/>/, "\\&gt;", s); return s }
function fail(msg) { printf "%s:%d: %s\n", FILENAME, FNR, msg > "/dev/stderr"; failed = 1; exit 1 }
function isNum(v) { return v ~ /^-?[0-9]+(\.[0-9]+)?$/ }
# A bare value: booleans, numbers, "x,y" pairs and "x,y,w,h" rectangles.
function bare(v, ind,    p, n) {
  if (v == "true") return ind "<true/>"
  if (v == "false") return ind "<false/>"
  if (v ~ /^-?[0-9]+$/) return ind "<integer>" v "</integer>"
  if (v ~ /^-?[0-9]*\.[0-9]+$/) return ind "<real>" v "</real>"
  n = split(v, p, ",")
  if (n == 4 && isNum(p[1]) && isNum(p[2]) && isNum(p[3]) && isNum(p[4]))
    return ind "<string>{{" p[1] "," p[2] "},{" p[3] "," p[4] "}}</string>"
  if (n == 2 && isNum(p[1]) && isNum(p[2])) return ind "<string>{" p[1] "," p[2] "}</string>"
  return ind "<string>" esc(v) "</string>"
}
function quoted(v, ind) { return ind "<string>" esc(v) "</string>" }
function emitValue(o, k, ind) {
  if (quotedVal[o, k]) print quoted(val[o, k], ind)
  else print bare(val[o, k], ind)
}
function emitObject(o, ind,    k, c, inner) {
  print ind "<dict>"
  print ind "\t<key>class</key>"; print ind "\t<string>" esc(cls[o]) "</string>"
  print ind "\t<key>id</key>"; print ind "\t<string>" esc(oid[o]) "</string>"
  for (k = 1; k <= nkeys[o]; k++)
    if (key[o, k] == "frame" || key[o, k] == "reuseIdentifier") {
      print ind "\t<key>" key[o, k] "</key>"; emitValue(o, k, ind "\t")
    }
  inner = 0
  for (k = 1; k <= nkeys[o]; k++) if (key[o, k] != "frame" && key[o, k] != "reuseIdentifier") inner++
  if (inner) {
    print ind "\t<key>properties</key>"; print ind "\t<dict>"
    for (k = 1; k <= nkeys[o]; k++)
      if (key[o, k] != "frame" && key[o, k] != "reuseIdentifier") {
        print ind "\t\t<key>" esc(key[o, k]) "</key>"; emitValue(o, k, ind "\t\t")
      }
    print ind "\t</dict>"
  }
  if (nchild[o]) {
    print ind "\t<key>subviews</key>"; print ind "\t<array>"
    for (c = 1; c <= nchild[o]; c++) emitObject(child[o, c], ind "\t\t")
    print ind "\t</array>"
  }
  print ind "</dict>"
}
function pairs(o, text,    m, k, v, n) {
  n = 0
  while (text != "") {
    sub(/^[ \t]+/, "", text)
    if (text == "") break
    if (!match(text, /^[A-Za-z][A-Za-z0-9.]*=("[^"]*"|[^ \t"]+)/)) fail("cannot read \"" text "\"; values are key=value or key=\"quoted value\"")
    m = substr(text, RSTART, RLENGTH)
    k = substr(m, 1, index(m, "=") - 1)
    v = substr(m, index(m, "=") + 1)
    key[o, ++n] = k
    quotedVal[o, n] = (v ~ /^".*"$/)
    val[o, n] = quotedVal[o, n] ? substr(v, 2, length(v) - 2) : v
    text = substr(text, RSTART + RLENGTH)
    if (text != "" && text !~ /^[ \t]/) fail("a value runs into the next: \"" text "\"")
  }
  nkeys[o] = n
}
BEGIN { nobj = 0; ntop = 0; nout = 0; nact = 0; lastDepth = -1 }
/^[ \t]*(#|$)/ { next }
{
  line = $0
  if (line ~ /\t/) fail("indent with spaces, two per level")
  match(line, /^ */); indent = RLENGTH
  if (indent % 2) fail("indent with two spaces per level")
  depth = indent / 2
  body = substr(line, indent + 1)
  split(body, w, " ")
  if (w[1] == "owner") {
    if (depth || NF != 2) fail("owner CLASS stands alone at the left")
    ownerClass = w[2]; next
  }
  if (w[1] == "outlet") {
    if (depth || NF != 4 || w[3] != "->" || w[2] !~ /^[A-Za-z0-9_]+\.[A-Za-z_][A-Za-z0-9_]*$/)
      fail("outlet FROM.PROPERTY -> TO")
    nout++; outFrom[nout] = substr(w[2], 1, index(w[2], ".") - 1); outProp[nout] = substr(w[2], index(w[2], ".") + 1)
    outTo[nout] = w[4]; next
  }
  if (w[1] == "action") {
    if (depth || NF != 6 || w[4] != "->") fail("action FROM EVENT -> TO SELECTOR")
    nact++; actFrom[nact] = w[2]; actEvent[nact] = w[3]; actTo[nact] = w[5]; actSel[nact] = w[6]; next
  }
  if (w[1] !~ /^[A-Z][A-Za-z0-9_]*$/ || w[2] !~ /^[A-Za-z0-9_]+$/) fail("expected CLASS ID [key=value ...], outlet, action or owner")
  if (depth > lastDepth + 1) fail("indented more than one level below the object above")
  o = ++nobj; cls[o] = w[1]; oid[o] = w[2]
  rest = body; sub(/^[^ ]+ +[^ ]+/, "", rest)
  pairs(o, rest)
  if (depth == 0) top[++ntop] = o
  else { p = open[depth - 1]; child[p, ++nchild[p]] = o }
  open[depth] = o; lastDepth = depth
}
END {
  if (failed) exit 1
  if (!ntop) { printf "%s: no objects\n", FILENAME > "/dev/stderr"; exit 1 }
  print "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
  print "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"
  print "<plist version=\"1.0\">"
  print "<dict>"
  if (ownerClass != "") { print "\t<key>ownerClass</key>"; print "\t<string>" esc(ownerClass) "</string>" }
  print "\t<key>objects</key>"; print "\t<array>"
  for (i = 1; i <= ntop; i++) emitObject(top[i], "\t\t")
  print "\t</array>"
  print "\t<key>outlets</key>"; print "\t<array>"
  for (i = 1; i <= nout; i++) {
    print "\t\t<dict>"
    print "\t\t\t<key>from</key>"; print "\t\t\t<string>" esc(outFrom[i]) "</string>"
    print "\t\t\t<key>property</key>"; print "\t\t\t<string>" esc(outProp[i]) "</string>"
    print "\t\t\t<key>to</key>"; print "\t\t\t<string>" esc(outTo[i]) "</string>"
    print "\t\t</dict>"
  }
  print "\t</array>"
  print "\t<key>actions</key>"; print "\t<array>"
  for (i = 1; i <= nact; i++) {
    print "\t\t<dict>"
    print "\t\t\t<key>from</key>"; print "\t\t\t<string>" esc(actFrom[i]) "</string>"
    print "\t\t\t<key>event</key>"; print "\t\t\t<string>" esc(actEvent[i]) "</string>"
    print "\t\t\t<key>to</key>"; print "\t\t\t<string>" esc(actTo[i]) "</string>"
    print "\t\t\t<key>selector</key>"; print "\t\t\t<string>" esc(actSel[i]) "</string>"
    print "\t\t</dict>"
  }
  print "\t</array>"
  print "</dict>"
  print "</plist>"
}
