<path d="M23.5,11.4 L23,5.8 L26.2,8.6 L27.6,3.4 L29.6,7.8 L32.2,3.6 L32.8,8.6 L36.2,6.4 L35.4,11" fill="@DARK@" stroke-width="1.1"/>
<ellipse cx="23.5" cy="29.5" rx="10" ry="7.2" fill="@BELLY@" stroke="none"/>
<path d="M18,29 C20,30.5 22,30.5 24,29 M22,32.5 C24,34 26,34 28,32.5" fill="none" stroke="@DARK@" stroke-width="0.9" opacity="0.6"/>
