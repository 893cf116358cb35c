<path d="M21.4,12.2 C25,8.4 33,6.6 38.6,9.2" fill="none" stroke="#2a1b12" stroke-width="1.8"/>
<circle cx="27" cy="9.4" r="2.8" fill="#8fd4ee" stroke="#2a1b12" stroke-width="1.3"/>
<circle cx="33" cy="8.2" r="2.8" fill="#8fd4ee" stroke="#2a1b12" stroke-width="1.3"/>
<circle cx="26.2" cy="8.6" r="0.8" fill="#ffffff" stroke="none"/>
<circle cx="32.2" cy="7.4" r="0.8" fill="#ffffff" stroke="none"/>
<path d="M9,30 L13,31.5 M10,33 L14,33.5" fill="none" stroke="@DARK@" stroke-width="1"/>
