<g transform="rotate(-14 30 8)">
  <rect x="22.8" y="6.6" width="14.4" height="2.4" rx="1" fill="#0d0c12" stroke-width="1"/>
  <rect x="25.6" y="-0.6" width="8.8" height="7.6" rx="0.6" fill="#0d0c12" stroke-width="1"/>
  <rect x="25.6" y="4.2" width="8.8" height="1.8" fill="#d0342c" stroke="none"/>
</g>
<path d="M24.5,33 C27,35.6 30.5,35 31.5,32.2" fill="none" stroke="#f2f2f2" stroke-width="1.2"/>
